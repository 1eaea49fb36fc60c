"""Un faux économiseur d'écran sur le bus de session : org.freedesktop.ScreenSaver, à l'objet
que nomme le second argument, qui note chaque Inhibit et UnInhibit dans le journal nommé par
le premier, une ligne chacun.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

journal, chemin = sys.argv[1], sys.argv[2]
INTERFACE = "org.freedesktop.ScreenSaver"


def note(ligne):
    with open(journal, "a", encoding="utf-8") as f:
        f.write(ligne + "\n")


class Economiseur(dbus.service.Object):
    ticket = 40

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="u")
    def Inhibit(self, application, raison):
        Economiseur.ticket += 1
        note(f"Inhibit {Economiseur.ticket} {application} / {raison}")
        return Economiseur.ticket

    @dbus.service.method(INTERFACE, in_signature="u")
    def UnInhibit(self, ticket):
        note(f"UnInhibit {ticket}")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
Economiseur(bus, chemin)
nom = dbus.service.BusName(INTERFACE, bus)
note("prêt")
GLib.MainLoop().run()
