"""Regarde un pixel de l'écran du serveur X aussi souvent qu'il peut, pendant tant de
secondes, et écrit chaque couleur nouvelle (« R V B » en décimal) et l'instant où il l'a vue
(en millisecondes depuis son départ ; avec --instants, depuis 1970, comme « date +%s%3N »),
une par ligne. Avec une commande, il la lance à son départ et l'arrête à la fin (le banc de la
première image).
Utilisation : pixel.py X Y SECONDES [--instants] [COMMANDE…] ; DISPLAY nomme le serveur.
"""
import ctypes
import subprocess
import sys
import time


class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]


x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(Image)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]

x, y, secondes = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
depuis_1970 = sys.argv[4:5] == ["--instants"]
lancee = sys.argv[5:] if depuis_1970 else sys.argv[4:]
affichage = x11.XOpenDisplay(None)
if not affichage:
    sys.exit("pas de serveur X")
racine = x11.XDefaultRootWindow(affichage)
ZPixmap = 2
debut = time.monotonic()
fin = debut + secondes
commande = lancee and subprocess.Popen(lancee, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
avant = None
while (vue := time.monotonic()) < fin:
    image = x11.XGetImage(affichage, racine, x, y, 1, 1, 0xFFFFFFFF, ZPixmap)
    if not image:
        sys.exit("lecture de l'écran impossible")
    d = image.contents.data
    couleur = (d[2], d[1], d[0])  # 32 bits par pixel, petit-boutiste : B V R
    x11.XFree(d)
    x11.XFree(image)
    if couleur != avant:
        instant = f"{time.time() * 1000:.0f}" if depuis_1970 else f"{(vue - debut) * 1000:.1f}"
        print(*couleur, instant, flush=True)
        avant = couleur
if commande:
    commande.terminate()
    commande.wait()
