// Le réservoir de fils du programme : l'ordre et le plafond, l'annulation, l'attente d'une tâche
// qui n'a pas de fil, l'arrêt borné malgré une tâche sourde, les fils oisifs qui finissent, le
// travail partagé quand tous les fils sont pris.
#include "outils/reservoirpris.h"
#include "platform/parallele.h"
#include "platform/reservoir.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using namespace Plateforme;
using namespace std::chrono_literals;

class TstReservoir : public QObject
{
    Q_OBJECT

private slots:
    void ordreEtPlafond_data();
    void ordreEtPlafond();
    void annulation();
    void attendsFaitIci();
    void arret_data();
    void arret();
    void oisifsFinissent();
    void enParallele_data();
    void enParallele();
    void travailConfie_data();
    void travailConfie();
};

// Des tâches retenues jusqu'à ce que l'essai les laisse finir : au plus le plafond à la fois,
// prises dans l'ordre où elles sont confiées, chacune une fois.
void TstReservoir::ordreEtPlafond_data()
{
    QTest::addColumn<int>("plafond");
    QTest::addColumn<int>("taches");

    QTest::newRow("un fil") << 1 << 12;
    QTest::newRow("quatre fils") << 4 << 12;
    QTest::newRow("plus de fils que de tâches") << 16 << 5;
}

void TstReservoir::ordreEtPlafond()
{
    QFETCH(int, plafond);
    QFETCH(int, taches);
    TReservoir reservoir(plafond);
    QSemaphore permis;
    QAtomicInt ensemble, plus, faites;
    QMutex verrou;
    QList<int> commencees;
    for (int i = 0; i < taches; ++i)
        reservoir.Confie([&, i](const TAnnulation &) {
            {
                QMutexLocker garde(&verrou);
                commencees.append(i);
            }
            const int n = ensemble.fetchAndAddOrdered(1) + 1;
            for (int vu = plus.loadAcquire(); n > vu; vu = plus.loadAcquire())
                plus.testAndSetOrdered(vu, n);
            permis.acquire();
            ensemble.deref();
            faites.ref();
        });
    const int largeur = qMin(plafond, taches);
    QTRY_COMPARE(ensemble.loadAcquire(), largeur);
    QCOMPARE(reservoir.Fils(), largeur);
    permis.release(taches);
    QTRY_COMPARE(faites.loadAcquire(), taches);
    QCOMPARE(plus.loadAcquire(), largeur);
    QCOMPARE(commencees.size(), taches);
    if (plafond == 1)
        for (int i = 0; i < taches; ++i)
            QCOMPARE(commencees[i], i);
}

// Retirée avant de commencer, une tâche ne commence jamais et compte tout de suite pour finie ;
// commencée, elle voit son annulation.
void TstReservoir::annulation()
{
    TReservoir reservoir(1);
    QSemaphore permis;
    QAtomicInt commencee, vues;
    const TTache occupe = reservoir.Confie([&](const TAnnulation &a) {
        commencee.ref();
        permis.acquire();
        while (!a->load())
            std::this_thread::sleep_for(1ms);
        vues.ref();
    });
    QTRY_COMPARE(commencee.loadAcquire(), 1);
    bool faite = false;
    const TTache retiree = reservoir.Confie([&](const TAnnulation &) { faite = true; });
    QVERIFY(!retiree.Finie());
    retiree.Annule();
    QVERIFY(retiree.Finie());
    QVERIFY(!occupe.Finie());
    permis.release();
    occupe.Annule();
    occupe.Attends();
    QCOMPARE(vues.loadAcquire(), 1);
    QVERIFY(occupe.Finie());
    QVERIFY(!faite);
    // Le fil libre ne prend pas la retirée.
    reservoir.Confie([](const TAnnulation &) {}).Attends();
    QVERIFY(!faite);
}

// Tous les fils pris, attendre une tâche qui n'a pas commencé la fait sur le fil qui attend ;
// commencée, on attend sa fin.
void TstReservoir::attendsFaitIci()
{
    TReservoir reservoir(1);
    QSemaphore permis;
    QAtomicInt commencee;
    std::thread::id fil;
    const TTache occupe = reservoir.Confie([&](const TAnnulation &) {
        fil = std::this_thread::get_id();
        commencee.ref();
        permis.acquire();
    });
    QTRY_COMPARE(commencee.loadAcquire(), 1);
    std::thread::id ou;
    const TTache attendue =
        reservoir.Confie([&](const TAnnulation &) { ou = std::this_thread::get_id(); });
    attendue.Attends();
    QVERIFY(attendue.Finie());
    QCOMPARE(ou, std::this_thread::get_id());
    QVERIFY(!occupe.Finie());
    std::thread liberateur([&] { permis.release(); });
    occupe.Attends();
    liberateur.join();
    QVERIFY(occupe.Finie());
    QVERIFY(fil != std::this_thread::get_id());
}

// L'arrêt annule ce qui tourne, retire ce qui attend et joint les fils ; une tâche sourde, prise
// dans un appel qui ne rend pas la main, n'est pas attendue au-delà du délai, et finit plus tard
// sans rien défaire. Après l'arrêt, rien ne se fait.
void TstReservoir::arret_data()
{
    QTest::addColumn<bool>("sourde");

    QTest::newRow("tâche qui regarde son annulation") << false;
    QTest::newRow("tâche sourde") << true;
}

void TstReservoir::arret()
{
    QFETCH(bool, sourde);
    auto reservoir = std::make_unique<TReservoir>(1);
    auto permis = std::make_shared<QSemaphore>();
    auto finies = std::make_shared<QAtomicInt>();
    QAtomicInt commencee;
    reservoir->Confie([=, &commencee](const TAnnulation &a) {
        commencee.ref();
        if (sourde)
            permis->acquire();
        else
            while (!a->load())
                std::this_thread::sleep_for(1ms);
        finies->ref();
    });
    bool retiree = true;
    reservoir->Confie([&](const TAnnulation &) { retiree = false; });
    QTRY_COMPARE(commencee.loadAcquire(), 1);

    QElapsedTimer montre;
    montre.start();
    QCOMPARE(reservoir->Arrete(sourde ? 50ms : 5000ms), !sourde);
    QVERIFY(montre.elapsed() < 2000);
    QVERIFY(retiree);
    QCOMPARE(reservoir->Fils(), 0);
    QCOMPARE(finies->loadAcquire(), sourde ? 0 : 1);
    bool apres = false;
    const TTache refusee = reservoir->Confie([&](const TAnnulation &) { apres = true; });
    QVERIFY(refusee.Finie());
    refusee.Attends();
    QVERIFY(!apres);

    reservoir.reset();
    permis->release();
    QTRY_COMPARE(finies->loadAcquire(), 1);
}

// Les fils sans tâche finissent après leur temps d'oisiveté ; une tâche venue ensuite a le sien.
void TstReservoir::oisifsFinissent()
{
    TReservoir reservoir(4, 50ms);
    QSemaphore permis;
    QAtomicInt faites;
    for (int i = 0; i < 3; ++i)
        reservoir.Confie([&](const TAnnulation &) {
            permis.acquire();
            faites.ref();
        });
    QTRY_COMPARE(reservoir.Fils(), 3);
    permis.release(3);
    QTRY_COMPARE(faites.loadAcquire(), 3);
    QTRY_COMPARE(reservoir.Fils(), 0);
    reservoir.Confie([&](const TAnnulation &) { faites.ref(); }).Attends();
    QCOMPARE(faites.loadAcquire(), 4);
}

// Chaque morceau une fois, quel que soit le nombre de fils voulus ; les fils du réservoir tous
// pris, celui qui appelle fait tout.
void TstReservoir::enParallele_data()
{
    QTest::addColumn<int>("morceaux");
    QTest::addColumn<int>("fils");
    QTest::addColumn<bool>("tousPris");

    QTest::newRow("un morceau") << 1 << 4 << false;
    QTest::newRow("un fil") << 100 << 1 << false;
    QTest::newRow("sept morceaux, huit fils") << 7 << 8 << false;
    QTest::newRow("mille morceaux, seize fils") << 1000 << 16 << false;
    QTest::newRow("fils tous pris") << 1000 << 8 << true;
}

void TstReservoir::enParallele()
{
    QFETCH(int, morceaux);
    QFETCH(int, fils);
    QFETCH(bool, tousPris);
    std::optional<TReservoirPris> pris;
    if (tousPris) {
        pris.emplace();
        QVERIFY(pris->Tous());
    }
    std::vector<std::atomic<int>> faits(static_cast<std::size_t>(morceaux));
    std::set<std::thread::id> ou;
    QMutex verrou;
    EnParallele(morceaux, fils, [&](int i) {
        faits[static_cast<std::size_t>(i)].fetch_add(1);
        QMutexLocker garde(&verrou);
        ou.insert(std::this_thread::get_id());
    });
    pris.reset();
    for (const std::atomic<int> &f : faits)
        QCOMPARE(f.load(), 1);
    QVERIFY(int(ou.size()) <= fils);
    if (tousPris)
        QVERIFY(ou == std::set<std::thread::id>{std::this_thread::get_id()});
}

// Confié, le travail se fait sur un fil du réservoir pendant que l'appelant va son chemin ;
// Acheve, ou la fin de l'objet, fait ce qu'aucun fil n'a pris (tout, quand tous sont pris),
// puis l'attend.
void TstReservoir::travailConfie_data()
{
    QTest::addColumn<bool>("tousPris");
    QTest::addColumn<bool>("acheve"); // sinon, la fin de l'objet

    QTest::newRow("des fils libres") << false << true;
    QTest::newRow("des fils libres, la fin de l'objet") << false << false;
    QTest::newRow("fils tous pris") << true << true;
    QTest::newRow("fils tous pris, la fin de l'objet") << true << false;
}

void TstReservoir::travailConfie()
{
    QFETCH(bool, tousPris);
    QFETCH(bool, acheve);
    std::optional<TReservoirPris> pris;
    if (tousPris) {
        pris.emplace();
        QVERIFY(pris->Tous());
    }
    QSemaphore commence;
    std::atomic<int> faits{0};
    std::thread::id ou;
    {
        TTravailConfie confie(1, 1, [&](int) {
            ou = std::this_thread::get_id();
            ++faits;
            commence.release();
        });
        // Sans que l'appelant ne l'attende ni ne l'aide.
        if (!tousPris)
            QVERIFY(commence.tryAcquire(1, 5000));
        if (acheve) {
            confie.Acheve();
            QCOMPARE(faits.load(), 1);
            confie.Acheve();
        }
    }
    QCOMPARE(faits.load(), 1);
    QCOMPARE(ou == std::this_thread::get_id(), tousPris);
}

QTEST_GUILESS_MAIN(TstReservoir)
#include "tst_reservoir.moc"
