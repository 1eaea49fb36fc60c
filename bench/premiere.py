"""La première image : lance une commande et regarde un pixel de l'écran du serveur X aussi
souvent qu'il peut, jusqu'à ce qu'il prenne la couleur attendue ; écrit le temps écoulé depuis
le lancement (en millisecondes), puis arrête la commande. Un banc, pas un essai.
Utilisation : premiere.py X Y R,V,B SECONDES COMMANDE… ; DISPLAY nomme le serveur.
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
x11.XDestroyImage = None
x11.XFree.argtypes = [ctypes.c_void_p]

x, y = int(sys.argv[1]), int(sys.argv[2])
attendue = tuple(int(c) for c in sys.argv[3].split(","))
secondes = float(sys.argv[4])
affichage = x11.XOpenDisplay(None)
if not affichage:
    sys.exit("pas de serveur X")
racine = x11.XDefaultRootWindow(affichage)
ZPixmap = 2
debut = time.monotonic()
commande = subprocess.Popen(sys.argv[5:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
vue = None
try:
    while time.monotonic() - debut < secondes:
        image = x11.XGetImage(affichage, racine, x, y, 1, 1, 0xFFFFFFFF, ZPixmap)
        if not image:
            sys.exit("lecture de l'écran impossible")
        d = image.contents.data
        couleur = (d[2], d[1], d[0])  # 32 bits par pixel, petit-boutiste : B V R
        x11.XFree(image.contents.data)
        x11.XFree(image)
        if all(abs(a - b) <= 2 for a, b in zip(couleur, attendue)):
            vue = time.monotonic()
            break
finally:
    commande.terminate()
    try:
        commande.wait(5)
    except subprocess.TimeoutExpired:
        commande.kill()
        commande.wait()
if vue is None:
    sys.exit("la couleur attendue n'a pas paru")
print("%.1f" % ((vue - debut) * 1000))
