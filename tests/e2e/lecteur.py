"""Ce qu'un lecteur d'écran entend des boîtes de Pivorelle, lu par AT-SPI comme il le lit.

lecteur.py active         : demande au bus d'accessibilité de servir les applications (ce que
                            fait un lecteur d'écran qui démarre), l'environnement passé au bus.
lecteur.py boite [en]     : la boîte de réglages, contrôle par contrôle : rôle, nom, description,
                            et les étiquettes liées aux boîtes numériques ; avec « en », les
                            noms anglais.
lecteur.py apropos [en]   : « A propos... » pressé par son action AT-SPI, la boîte lue de même,
                            puis fermée par l'action de « Ok ».
lecteur.py lance          : « Lancer » pressé par son action AT-SPI (sans clavier, sous Wayland).
lecteur.py image NOM...   : la fenêtre du diaporama paraît sous le nom de l'un de ces fichiers
                            (sans dossier), tel quel, puis sous celui d'une autre image.
Chaque ligne lue est imprimée ; la première différence avec la table attendue finit en erreur.
"""
import os
import sys
import time

# Les rôles et les noms de chaque contrôle, dans l'ordre de l'arbre, en français puis en
# anglais (ceux de translations/pivorelle_en.ts) ; « + » : une description est attendue. Les
# noms sont les légendes, sans leurs espaces de remplissage ni leur « : ».
BOITE = [
    (0, "dialog", "Pivorelle V1.0", "Pivorelle V1.0", "+"),
    (1, "panel", "Paramètres de la présentation", "Presentation settings", ""),
    (2, "label", "Durée de l'affichage:", "Display time:", ""),
    (2, "spin button", "Durée de l'affichage", "Display time", "+"),
    (2, "label", "Vitesse de l'effet:", "Effect speed:", ""),
    (2, "spin button", "Vitesse de l'effet", "Effect speed", "+"),
    (2, "check box", "Machine rapide", "Fast machine", "+"),
    (1, "push button", "Lancer", "Start", "+"),
    (1, "push button", "Aide", "Help", "+"),
    (1, "push button", "A propos...", "About...", "+"),
    (1, "push button", "Quitter", "Quit", "+"),
]
# Chaque boîte numérique est nommée par l'étiquette qui la précède, liée à elle dans les deux
# sens.
LIENS = [("Durée de l'affichage:", "Durée de l'affichage"),
         ("Vitesse de l'effet:", "Vitesse de l'effet")]
APROPOS = [
    (0, "dialog", "A propos de Pivorelle", "About Pivorelle", "+"),
    (1, "frame", "Présentation du programme", "About the program", ""),
    (2, "image", "Icône de Pivorelle", "Pivorelle's icon", ""),
    (2, "label", "Pivorelle", "Pivorelle", ""),
    (2, "label", "Version 1.0, décembre 2026", "Version 1.0, December 2026", ""),
    (2, "label", "Questions : voir LisezMoi.txt", "Questions: see ReadMe.txt", ""),
    (1, "filler", "Bannière de Pivorelle", "Pivorelle's banner", ""),
    (1, "label", "Les éditions Pivorelle", "Pivorelle Editions", ""),
    (1, "label", "Fait avec Qt 6", "Made with Qt 6", ""),
    (1, "push button", "Ok", "OK", "+"),
]
# Les tables dans la langue demandée (« en » en second argument : l'anglais) ; NOMS donne le
# nom de chaque contrôle dans cette langue, depuis son nom français.
ANGLAIS = sys.argv[2:3] == ["en"]
NOMS = {fr: en if ANGLAIS else fr for _, _, fr, en, _ in BOITE + APROPOS}
BOITE, APROPOS = ([(p, role, NOMS[fr], d) for p, role, fr, _, d in table]
                  for table in (BOITE, APROPOS))
LIENS = [(NOMS[etiquette], NOMS[boite]) for etiquette, boite in LIENS]


def echec(message):
    print(f"ÉCHEC : {message}")
    sys.exit(1)


def active():
    import dbus
    bus = dbus.SessionBus()
    # Le bus d'accessibilité, lancé à la demande, doit voir notre écran et nos dossiers.
    dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                   "org.freedesktop.DBus").UpdateActivationEnvironment(
        {nom: os.environ[nom] for nom in ("DISPLAY", "XDG_RUNTIME_DIR", "HOME")
         if nom in os.environ})
    a11y = bus.get_object("org.a11y.Bus", "/org/a11y/bus")
    dbus.Interface(a11y, "org.freedesktop.DBus.Properties").Set(
        "org.a11y.Status", "IsEnabled", True)
    print("bus d'accessibilité :", dbus.Interface(a11y, "org.a11y.Bus").GetAddress())


def attends(condition, secondes, quoi):
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        trouve = condition()
        if trouve:
            return trouve
        time.sleep(0.1)
    echec(f"{quoi} : rien après {secondes} s")


def application():
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Pivorelle":
            return app
    return None


def fenetre(titre):
    """La fenêtre montrée de ce titre (une boîte fermée reste dans l'arbre, cachée)."""
    import pyatspi
    app = application()
    if app is None:
        return None
    for i in range(app.childCount):
        enfant = app.getChildAtIndex(i)
        if (enfant is not None and enfant.name == titre
                and enfant.getState().contains(pyatspi.STATE_SHOWING)):
            return enfant
    return None


def arbre(objet, profondeur=0):
    yield profondeur, objet
    for i in range(objet.childCount):
        yield from arbre(objet.getChildAtIndex(i), profondeur + 1)


def lis(objet, attendu):
    lu = []
    for profondeur, o in arbre(objet):
        description = o.description
        print(f"  {'  ' * profondeur}{o.getRoleName()} « {o.name} »"
              + (f" — {description}" if description else ""))
        lu.append((profondeur, o.getRoleName(), o.name, "+" if description else ""))
    for i, ligne in enumerate(attendu):
        if i >= len(lu) or lu[i] != ligne:
            echec(f"ligne {i + 1} : attendu {ligne}, lu {lu[i] if i < len(lu) else 'rien'}")
    if len(lu) != len(attendu):
        echec(f"{len(lu) - len(attendu)} objet(s) de trop : {lu[len(attendu):]}")
    return {o.name: o for _, o in arbre(objet)}


def cibles(objet, relation):
    noms = []
    for r in objet.getRelationSet():
        if r.getRelationType() == relation:
            noms += [r.getTarget(i).name for i in range(r.getNTargets())]
    return noms


def boite():
    import pyatspi
    objets = lis(attends(lambda: fenetre("Pivorelle V1.0"), 10, "la boîte"), BOITE)
    for etiquette, boite_numerique in LIENS:
        if boite_numerique not in cibles(objets[etiquette], pyatspi.RELATION_LABEL_FOR):
            echec(f"« {etiquette} » n'est pas l'étiquette de « {boite_numerique} »")
        if etiquette not in cibles(objets[boite_numerique], pyatspi.RELATION_LABELLED_BY):
            echec(f"« {boite_numerique} » n'est pas étiquetée par « {etiquette} »")
        print(f"  « {etiquette} » étiquette « {boite_numerique} », dans les deux sens")


def presse(objet):
    action = objet.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    echec(f"« {objet.name} » n'a pas d'action Press")


def apropos():
    objets = lis(attends(lambda: fenetre("Pivorelle V1.0"), 10, "la boîte"), BOITE)
    a_propos, titre, ok = NOMS["A propos..."], NOMS["A propos de Pivorelle"], NOMS["Ok"]
    presse(objets[a_propos])
    print(f"« {a_propos} » pressé par AT-SPI")
    presse(lis(attends(lambda: fenetre(titre), 10, f"la boîte « {titre} »"), APROPOS)[ok])
    attends(lambda: fenetre(titre) is None, 10, f"la fermeture par « {ok} »")
    print(f"« {ok} » pressé par AT-SPI : la boîte « {titre} » est fermée")


def lance():
    objets = lis(attends(lambda: fenetre("Pivorelle V1.0"), 10, "la boîte"), BOITE)
    presse(objets[NOMS["Lancer"]])
    print(f"« {NOMS['Lancer']} » pressé par AT-SPI")


def fenetre_image(noms, sauf=None):
    import pyatspi
    app = application()
    if app is None:
        return None
    # Sans écouter ses événements, AT-SPI garderait le nom lu la première fois.
    app.clear_cache()
    for i in range(app.childCount):
        enfant = app.getChildAtIndex(i)
        if (enfant is not None and enfant.name in noms and enfant.name != sauf
                and enfant.getState().contains(pyatspi.STATE_SHOWING)):
            return enfant
    return None


def image():
    noms = sys.argv[2:]
    premiere = attends(lambda: fenetre_image(noms), 20, f"une fenêtre nommée parmi {noms}")
    # Le nom lu tout de suite : l'objet, le même pour toutes les images, changera de nom.
    nom = premiere.name
    print(f"  {premiere.getRoleName()} « {nom} »")
    # Chaque image renomme la même fenêtre (--shuffle : la deuxième n'est pas la première).
    if len(noms) > 1:
        suivante = attends(lambda: fenetre_image(noms, nom), 20,
                           "la fenêtre renommée par l'image suivante")
        print(f"  puis « {suivante.name} »")


{"active": active, "boite": boite, "apropos": apropos, "lance": lance,
 "image": image}[sys.argv[1]]()
