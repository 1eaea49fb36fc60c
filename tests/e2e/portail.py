"""Un faux portail du bureau sur le bus de session : org.freedesktop.portal.Inhibit, qui note
chaque Inhibit (la fenêtre, les drapeaux, la raison) et chaque Close de l'objet de demande
qu'il a rendu dans le journal nommé par le premier argument, une ligne chacun. Avec « refuse »
en second argument, il répond à Inhibit par une erreur, comme un portail sans ce service.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

journal, mode = sys.argv[1], sys.argv[2]
NOM = "org.freedesktop.portal.Desktop"
OBJET = "/org/freedesktop/portal/desktop"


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
        # Comme le vrai : l'objet de demande sous le nom de l'appelant.
        appelant = envoyeur[1:].replace(".", "_")
        chemin = f"{OBJET}/request/{appelant}/pivorelle{Portail.numero}"
        Demande(bus, chemin)
        note(f"Inhibit {chemin} fenêtre={fenetre} drapeaux={drapeaux} raison={raison}")
        return dbus.ObjectPath(chemin)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
Portail(bus, OBJET)
nom = dbus.service.BusName(NOM, bus)
note("prêt")
GLib.MainLoop().run()
