"""Un faux portail du bureau sur le bus de session, qui note ce qu'on lui demande dans le
journal nommé par le premier argument, une ligne chacun.

portail.py JOURNAL accorde|refuse [CHOIX [VERSION]]

org.freedesktop.portal.Inhibit note chaque Inhibit (la fenêtre, les drapeaux, la raison) et
chaque Close de l'objet de demande qu'il a rendu ; « refuse » y répond par une erreur, comme
un portail sans ce service.

Avec CHOIX, il sert aussi org.freedesktop.portal.FileChooser (de la version VERSION, 3 par
défaut : celle où vient « directory ») : OpenFile note la fenêtre, le titre et les options,
puis répond sur l'objet de la demande, comme le vrai, par le signal Response. CHOIX est le
dossier choisi (un chemin, rendu en URI « file:// » encodée), « annule » (l'utilisateur a
fermé le sélecteur), « uri:URI » (cette URI telle quelle) ou « part » (le portail s'en va
sans répondre).
"""
import os
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

journal, mode = sys.argv[1], sys.argv[2]
choix = sys.argv[3] if len(sys.argv) > 3 else None
version = int(sys.argv[4]) if len(sys.argv) > 4 else 3
NOM = "org.freedesktop.portal.Desktop"
OBJET = "/org/freedesktop/portal/desktop"
SELECTEUR = "org.freedesktop.portal.FileChooser"


def note(ligne):
    with open(journal, "a", encoding="utf-8") as f:
        f.write(ligne + "\n")


class Demande(dbus.service.Object):
    def __init__(self, bus, chemin):
        super().__init__(bus, chemin)
        self.chemin = chemin

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        note(f"Close {self.chemin}")
        self.remove_from_connection()

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, reponse, resultats):
        pass


def demande(envoyeur, jeton):
    # Comme le vrai : l'objet de demande sous le nom de l'appelant et son jeton.
    appelant = envoyeur[1:].replace(".", "_")
    chemin = f"{OBJET}/request/{appelant}/{jeton}"
    return Demande(bus, chemin), chemin


def repond(objet):
    if choix == "part":
        note("parti")
        GLib.idle_add(boucle.quit)
    elif choix == "annule":
        objet.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
    else:
        uri = (choix[len("uri:"):] if choix.startswith("uri:")
               else "file://" + urllib.parse.quote(os.fsencode(choix)))
        note(f"réponse {uri}")
        objet.Response(dbus.UInt32(0), dbus.Dictionary(
            {"uris": dbus.Array([uri], signature="s")}, signature="sv"))
    return False


class Portail(dbus.service.Object):
    numero = 0

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}",
                         out_signature="o", sender_keyword="envoyeur")
    def Inhibit(self, fenetre, drapeaux, options, envoyeur):
        raison = options.get("reason", "")
        if mode == "refuse":
            note(f"refusé fenêtre={fenetre} drapeaux={drapeaux} raison={raison}")
            raise dbus.exceptions.DBusException(
                "Inhibit n'est pas servi ici", name="org.freedesktop.DBus.Error.UnknownMethod")
        Portail.numero += 1
        _, chemin = demande(envoyeur, f"pivorelle{Portail.numero}")
        note(f"Inhibit {chemin} fenêtre={fenetre} drapeaux={drapeaux} raison={raison}")
        return dbus.ObjectPath(chemin)

    @dbus.service.method(SELECTEUR, in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="envoyeur")
    def OpenFile(self, fenetre, titre, options, envoyeur):
        if choix is None:
            raise dbus.exceptions.DBusException(
                "pas de sélecteur ici", name="org.freedesktop.DBus.Error.UnknownMethod")
        objet, chemin = demande(envoyeur, options.get("handle_token", "sans_jeton"))
        depart = bytes(options.get("current_folder", b"")).rstrip(b"\0")
        note(f"OpenFile fenêtre={fenetre} titre={titre} "
             f"directory={bool(options.get('directory', False))} "
             f"modal={bool(options.get('modal', True))} "
             f"départ={os.fsdecode(depart)} demande={chemin}")
        GLib.timeout_add(100, repond, objet)
        return dbus.ObjectPath(chemin)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                         out_signature="v")
    def Get(self, interface, propriete):
        if choix is not None and interface == SELECTEUR and propriete == "version":
            return dbus.UInt32(version)
        raise dbus.exceptions.DBusException(
            f"pas de {interface}.{propriete} ici",
            name="org.freedesktop.DBus.Error.UnknownProperty")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
Portail(bus, OBJET)
nom = dbus.service.BusName(NOM, bus)
note("prêt")
boucle = GLib.MainLoop()
boucle.run()
