"""Le pointeur du serveur X est-il caché ? « cache » si son image (extension XFixes) n'a
aucun pixel visible, « montre » sinon. DISPLAY nomme le serveur.
"""
import ctypes
import sys


class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


x11 = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

affichage = x11.XOpenDisplay(None)
if not affichage:
    sys.exit("pas de serveur X")
image = xfixes.XFixesGetCursorImage(affichage)
if not image:
    sys.exit("pas d'image du pointeur")
i = image.contents
visible = any(i.pixels[k] >> 24 & 0xFF for k in range(i.width * i.height))
print("montre" if visible else "cache")
