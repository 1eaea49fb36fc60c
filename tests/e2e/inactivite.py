"""L'inactivité du serveur X (extension MIT-SCREEN-SAVER), en millisecondes, sur la sortie.

Lue par libXss comme la lisent les économiseurs d'écran ; DISPLAY nomme le serveur.
"""
import ctypes
import sys


class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("eventMask", ctypes.c_ulong)]


x11 = ctypes.CDLL("libX11.so.6")
xss = ctypes.CDLL("libXss.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]

affichage = x11.XOpenDisplay(None)
if not affichage:
    sys.exit("pas de serveur X")
info = xss.XScreenSaverAllocInfo()
if not xss.XScreenSaverQueryInfo(affichage, x11.XDefaultRootWindow(affichage), info):
    sys.exit("pas d'extension MIT-SCREEN-SAVER")
print(info.contents.idle)
