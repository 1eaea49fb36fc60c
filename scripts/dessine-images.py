#!/usr/bin/env python3
# Dessine les images de Pivorelle (XPM et SVG) dans forms/images/.
# Bibliothèque standard uniquement ; sortie déterministe.

import math
import os
import struct
import sys
import zlib

# Palette classique à 16 couleurs
PALETTE = {
    'k': '#000000',  # noir
    'm': '#800000',  # bordeaux
    'g': '#008000',  # vert
    'o': '#808000',  # olive
    'n': '#000080',  # marine
    'p': '#800080',  # pourpre
    't': '#008080',  # sarcelle
    's': '#C0C0C0',  # argent
    'a': '#808080',  # gris
    'r': '#FF0000',  # rouge
    'l': '#00FF00',  # citron vert
    'y': '#FFFF00',  # jaune
    'b': '#0000FF',  # bleu
    'f': '#FF00FF',  # fuchsia
    'c': '#00FFFF',  # cyan
    'w': '#FFFFFF',  # blanc
}
FOND = '.'  # transparent


# --- Outils de tramage -------------------------------------------------------

def grille(l, h):
    return [[FOND] * l for _ in range(h)]


def rect(g, x0, y0, x1, y1, c):
    # bornes incluses
    for y in range(max(0, y0), min(len(g) - 1, y1) + 1):
        for x in range(max(0, x0), min(len(g[0]) - 1, x1) + 1):
            g[y][x] = c


def cadre(g, x0, y0, x1, y1, c):
    rect(g, x0, y0, x1, y0, c)
    rect(g, x0, y1, x1, y1, c)
    rect(g, x0, y0, x0, y1, c)
    rect(g, x1, y0, x1, y1, c)


def remplir_si(g, test, c, x0=0, y0=0, x1=None, y1=None):
    # colorie les pixels dont le centre vérifie le test
    x1 = len(g[0]) - 1 if x1 is None else x1
    y1 = len(g) - 1 if y1 is None else y1
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if test(x + 0.5, y + 0.5):
                g[y][x] = c


def depuis_texte(lignes, l, h):
    g = [list(ligne) for ligne in lignes]
    assert len(g) == h, (len(g), h)
    for ligne in g:
        assert len(ligne) == l, ''.join(ligne)
    return g


def dist_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def dans_polygone(px, py, pts):
    dedans = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        if (ay > py) != (by > py):
            xc = ax + (py - ay) * (bx - ax) / (by - ay)
            if px < xc:
                dedans = not dedans
    return dedans


def contour(g, c, dans):
    # trace un bord de couleur c autour des pixels où dans(x, y) est vrai
    h, l = len(g), len(g[0])
    marques = []
    for y in range(h):
        for x in range(l):
            if not dans(x, y):
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < l and 0 <= ny < h) or not dans(nx, ny):
                    marques.append((x, y))
                    break
    for x, y in marques:
        g[y][x] = c


# --- Écriture XPM ------------------------------------------------------------

def ecrire_xpm(chemin, nom, g):
    h, l = len(g), len(g[0])
    utilises = sorted({c for ligne in g for c in ligne})
    assert len(utilises) <= 16, utilises
    lignes = ['/* XPM */',
              'static const char *const %s[] = {' % nom,
              '"%d %d %d 1",' % (l, h, len(utilises))]
    for c in utilises:
        valeur = 'None' if c == FOND else PALETTE[c]
        lignes.append('"%s c %s",' % (c, valeur))
    for i, ligne in enumerate(g):
        fin = ',' if i < h - 1 else ''
        lignes.append('"%s"%s' % (''.join(ligne), fin))
    lignes.append('};')
    with open(chemin, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lignes) + '\n')


# --- Écriture PNG (pour le thème d'icônes du bureau) ------------------------

def ecrire_png(chemin, g):
    def morceau(genre, donnees):
        corps = genre + donnees
        return struct.pack('>I', len(donnees)) + corps + struct.pack('>I', zlib.crc32(corps))

    brut = bytearray()
    for ligne in g:
        brut.append(0)  # pas de filtre
        for c in ligne:
            if c == FOND:
                brut += bytes(4)
            else:
                v = PALETTE[c]
                brut += bytes((int(v[1:3], 16), int(v[3:5], 16), int(v[5:7], 16), 255))
    entete = struct.pack('>IIBBBBB', len(g[0]), len(g), 8, 6, 0, 0, 0)
    with open(chemin, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + morceau(b'IHDR', entete) +
                morceau(b'IDAT', zlib.compress(bytes(brut), 9)) + morceau(b'IEND', b''))


# --- Icône du programme (32 × 32) --------------------------------------------

# Géométrie partagée entre le XPM et le SVG (unités : pixels de 32 × 32)
ARRIERE = (8, 2, 30, 22)      # cadre de derrière (bornes incluses)
AVANT = (1, 10, 25, 29)       # cadre de devant
SOLEIL = (17.5, 17.5, 2.5)    # centre x, y, rayon
LUNE = (24.0, 8.0, 1.8)
MONTAGNE = [(10.0, 11.0), (15.5, 5.5), (21.0, 11.0)]
# collines : ligne de crête (première rangée) pour chaque colonne x = 5 … 21
COLLINE_LOIN = [22, 21, 20, 20, 19, 19, 19, 19, 20, 20, 21, 22, 23, 24, 24, 25, 25]
COLLINE_PRES = [26, 26, 26, 26, 26, 25, 24, 24, 23, 23, 22, 22, 22, 21, 21, 21, 22]


def icone_programme():
    g = grille(32, 32)
    # ombre portée du cadre de derrière
    ax0, ay0, ax1, ay1 = ARRIERE
    rect(g, ax0 + 1, ay0 + 1, ax1 + 1, ay1 + 1, 'a')
    # cadre de derrière : bord noir, passe-partout argent, image sombre
    rect(g, ax0, ay0, ax1, ay1, 's')
    cadre(g, ax0, ay0, ax1, ay1, 'k')
    cadre(g, ax0 + 1, ay0 + 1, ax1 - 1, ay1 - 1, 'w')
    rect(g, ax0 + 3, ay0 + 3, ax1 - 3, ay1 - 3, 'n')
    cadre(g, ax0 + 3, ay0 + 3, ax1 - 3, ay1 - 3, 'a')
    # une montagne et la lune dans l'image de derrière
    remplir_si(g, lambda x, y: dans_polygone(x, y, MONTAGNE),
               't', ax0 + 4, ay0 + 4, ax1 - 4, ay1 - 4)
    lx, ly, lr = LUNE
    remplir_si(g, lambda x, y: math.hypot(x - lx, y - ly) <= lr, 'w',
               ax0 + 4, ay0 + 4, ax1 - 4, ay1 - 4)
    # ombre du cadre de devant
    bx0, by0, bx1, by1 = AVANT
    rect(g, bx0 + 1, by0 + 1, bx1 + 1, by1 + 1, 'k')
    # cadre de devant en bois
    rect(g, bx0, by0, bx1, by1, 'o')
    cadre(g, bx0, by0, bx1, by1, 'k')
    rect(g, bx0 + 1, by0 + 1, bx1 - 1, by0 + 1, 'y')      # reflet haut
    rect(g, bx0 + 1, by0 + 1, bx0 + 1, by1 - 1, 'y')      # reflet gauche
    rect(g, bx0 + 2, by1 - 1, bx1 - 1, by1 - 1, 'm')      # ombre bas
    rect(g, bx1 - 1, by0 + 2, bx1 - 1, by1 - 1, 'm')      # ombre droite
    # intérieur : paysage
    ix0, iy0, ix1, iy1 = bx0 + 4, by0 + 4, bx1 - 4, by1 - 4
    cadre(g, ix0 - 1, iy0 - 1, ix1 + 1, iy1 + 1, 'k')
    rect(g, ix0, iy0, ix1, iy1, 'c')                       # ciel
    rect(g, ix0, iy0, ix1, iy0 + 1, 'b')                   # haut du ciel
    for x in range(ix0, ix1 + 1):                          # tramage
        if x % 2 == 0:
            g[iy0 + 2][x] = 'b'
        if x % 4 == 1:
            g[iy0 + 3][x] = 'b'
    sx, sy, sr = SOLEIL
    remplir_si(g, lambda x, y: math.hypot(x - sx, y - sy) <= sr, 'y',
               ix0, iy0, ix1, iy1)
    for i, haut in enumerate(COLLINE_LOIN):
        rect(g, ix0 + i, haut, ix0 + i, iy1, 'g')
    for i, haut in enumerate(COLLINE_PRES):
        rect(g, ix0 + i, haut, ix0 + i, iy1, 'l')
        if haut <= iy1:
            g[haut][ix0 + i] = 'g'                         # lisière sombre
    return g


def svg_programme():
    ax0, ay0, ax1, ay1 = ARRIERE
    bx0, by0, bx1, by1 = AVANT
    ix0, iy0, ix1, iy1 = bx0 + 4, by0 + 4, bx1 - 4, by1 - 4
    sx, sy, sr = SOLEIL
    c = PALETTE

    def r(x0, y0, x1, y1, coul, extra=''):
        # rectangle couvrant les pixels x0..x1, y0..y1
        return ('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"%s/>'
                % (x0, y0, x1 - x0 + 1, y1 - y0 + 1, coul, extra))

    def cad(x0, y0, x1, y1, coul):
        # bord d'un pixel d'épaisseur
        return ('  <rect x="%g" y="%g" width="%g" height="%g" fill="none" '
                'stroke="%s" stroke-width="1"/>'
                % (x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0, coul))

    def ell(e, coul):
        return ('  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>'
                % (e[0], e[1], e[2], e[3], coul))

    w = []
    w.append('<?xml version="1.0" encoding="UTF-8"?>')
    w.append('<svg xmlns="http://www.w3.org/2000/svg" version="1.2" '
             'baseProfile="tiny" width="256" height="256" viewBox="0 0 32 32">')
    w.append('  <title>Pivorelle</title>')
    w.append('  <defs>')
    w.append('    <linearGradient id="ciel" x1="0" y1="0" x2="0" y2="1">')
    w.append('      <stop offset="0" stop-color="%s"/>' % c['b'])
    w.append('      <stop offset="1" stop-color="%s"/>' % c['c'])
    w.append('    </linearGradient>')
    w.append('    <linearGradient id="nuit" x1="0" y1="0" x2="0" y2="1">')
    w.append('      <stop offset="0" stop-color="%s"/>' % c['n'])
    w.append('      <stop offset="1" stop-color="#203070"/>')
    w.append('    </linearGradient>')
    w.append('  </defs>')
    # cadre de derrière
    w.append(r(ax0 + 1, ay0 + 1, ax1 + 1, ay1 + 1, c['a']))
    w.append(r(ax0, ay0, ax1, ay1, c['s']))
    w.append(cad(ax0, ay0, ax1, ay1, c['k']))
    w.append(cad(ax0 + 1, ay0 + 1, ax1 - 1, ay1 - 1, c['w']))
    w.append(r(ax0 + 3, ay0 + 3, ax1 - 3, ay1 - 3, 'url(#nuit)'))
    w.append(cad(ax0 + 3, ay0 + 3, ax1 - 3, ay1 - 3, c['a']))
    w.append('  <polygon points="%s" fill="%s"/>'
             % (' '.join('%g,%g' % p for p in MONTAGNE), c['t']))
    w.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (LUNE + (c['w'],)))
    # cadre de devant
    w.append(r(bx0 + 1, by0 + 1, bx1 + 1, by1 + 1, c['k']))
    w.append(r(bx0, by0, bx1, by1, c['o']))
    w.append('  <polygon points="%g,%g %g,%g %g,%g %g,%g %g,%g %g,%g" fill="%s"/>'
             % (bx0 + 1, by0 + 1, bx1, by0 + 1, bx1 - 1, by0 + 2,
                bx0 + 2, by0 + 2, bx0 + 2, by1 - 1, bx0 + 1, by1, c['y']))
    w.append('  <polygon points="%g,%g %g,%g %g,%g %g,%g %g,%g %g,%g" fill="%s"/>'
             % (bx1, by0 + 1, bx1, by1, bx0 + 1, by1, bx0 + 2, by1 - 1,
                bx1 - 1, by1 - 1, bx1 - 1, by0 + 2, c['m']))
    w.append(cad(bx0, by0, bx1, by1, c['k']))
    # paysage, dessiné du fond vers l'avant
    w.append(r(ix0 - 1, iy0 - 1, ix1 + 1, iy1 + 1, c['k']))
    w.append(r(ix0, iy0, ix1, iy1, 'url(#ciel)'))
    w.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (sx, sy, sr, c['y']))
    # collines : crêtes lissées (courbe de Catmull-Rom sur la crête moyennée)
    for crete, coul, trait in ((COLLINE_LOIN, c['g'], None),
                               (COLLINE_PRES, c['l'], c['g'])):
        bas = iy1 + 1
        n = len(crete)
        moy = [sum(crete[max(0, i - 1):i + 2]) / len(crete[max(0, i - 1):i + 2])
               for i in range(n)]
        pts = [(ix0 - 0.5, moy[0] + 0.3)]
        pts += [(ix0 + i + 0.5, moy[i] + 0.3) for i in range(n)]
        pts.append((ix1 + 1.5, moy[-1] + 0.3))
        courbe = 'M%g,%g' % (pts[0][0], pts[0][1])
        for i in range(len(pts) - 1):
            p0 = pts[max(0, i - 1)]
            p1, p2 = pts[i], pts[i + 1]
            p3 = pts[min(len(pts) - 1, i + 2)]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            courbe += ' C%.2f,%.2f %.2f,%.2f %.2f,%.2f' % (c1 + c2 + p2)
        w.append('  <path d="%s L%g,%g L%g,%g Z" fill="%s"/>'
                 % (courbe, ix1 + 1.5, bas, ix0 - 0.5, bas, coul))
        if trait:
            w.append('  <path d="%s" fill="none" stroke="%s" stroke-width="1"/>'
                     % (courbe, trait))
    # on recouvre les débords éventuels par le filet noir intérieur
    w.append(cad(ix0 - 1, iy0 - 1, ix1 + 1, iy1 + 1, c['k']))
    w.append('</svg>')
    return '\n'.join(w) + '\n'


# --- Petites icônes (16 × 16) ------------------------------------------------

def icone_lancer():
    g = grille(16, 16)
    tri = [(4.0, 1.5), (4.0, 14.5), (14.0, 8.0)]
    dans = [[dans_polygone(x + 0.5, y + 0.5, tri) for x in range(16)]
            for y in range(16)]
    for y in range(16):
        for x in range(16):
            if dans[y][x]:
                g[y][x] = 'g'
    # reflet clair sur la moitié haute, à l'intérieur
    reflet = [(5.5, 3.5), (5.5, 8.0), (12.0, 8.0)]
    remplir_si(g, lambda x, y: dans_polygone(x, y, reflet)
               and dans[int(y)][int(x)], 'l')
    contour(g, 'k', lambda x, y: dans[y][x])
    return g


def icone_ok():
    g = grille(16, 16)
    trajet = [(2.5, 8.5), (6.0, 12.0), (13.5, 3.0)]

    def d(x, y):
        px, py = x + 0.5, y + 0.5
        return min(dist_segment(px, py, *trajet[0], *trajet[1]),
                   dist_segment(px, py, *trajet[1], *trajet[2]))
    for y in range(16):
        for x in range(16):
            v = d(x, y)
            if v <= 2.45:
                g[y][x] = 'k'
            if v <= 1.5:
                g[y][x] = 'g'
    # reflet le long du bord haut du trait
    for y in range(16):
        for x in range(16):
            if g[y][x] == 'g' and d(x, y) <= 0.75:
                g[y][x] = 'l'
    return g


def icone_aide():
    return depuis_texte([
        '................',
        '..kkkkkkkkkkkkk.',
        '.knkbbbbbbbbbbbk',
        '.knkbbbbyyyybbbk',
        '.knkbbbyybbyybbk',
        '.knkbbbbbbbyybbk',
        '.knkbbbbbbyybbbk',
        '.knkbbbbbyybbbbk',
        '.knkbbbbbyybbbbk',
        '.knkbbbbbbbbbbbk',
        '.knkbbbbbyybbbbk',
        '.knkbbbbbbbbbbbk',
        '.knkkkkkkkkkkkkk',
        '.knwwwwwwwwwwwsk',
        '.knsssssssssssak',
        '..kkkkkkkkkkkkk.',
    ], 16, 16)


def icone_quitter():
    return depuis_texte([
        '.kk.............',
        '.kokkk.kkkkkkkkk',
        '.kooookkmmmmmmmk',
        '.koooookwyyyyymk',
        '.kommmokwyyyyymk',
        '.komoomkwyyyyymk',
        '.komoomkwyyyyymk',
        '.kommmokwyyyyymk',
        '.kyooookwyyyyymk',
        '.kyommmkwyyyyymk',
        '.koomomkwyyyyymk',
        '.koomomkwyyyyymk',
        '.koommmkwyyyyymk',
        '.koooookwyyyyymk',
        '.kookkkkaaaaaamk',
        '.kkk...kkkkkkkkk',
    ], 16, 16)


# --- Bannière ----------------------------------------------------------------

def svg_banniere():
    w = []
    w.append('<?xml version="1.0" encoding="UTF-8"?>')
    w.append('<svg xmlns="http://www.w3.org/2000/svg" version="1.2" '
             'baseProfile="tiny" width="600" height="95" viewBox="0 0 600 95">')
    w.append('  <title>Pivorelle</title>')
    w.append('  <defs>')
    w.append('    <linearGradient id="bande" x1="0" y1="0" x2="1" y2="0">')
    w.append('      <stop offset="0" stop-color="#000080"/>')
    w.append('      <stop offset="0.55" stop-color="#008080"/>')
    w.append('      <stop offset="1" stop-color="#C0C0C0"/>')
    w.append('    </linearGradient>')
    w.append('    <linearGradient id="lueur" x1="0" y1="0" x2="0" y2="1">')
    w.append('      <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.35"/>')
    w.append('      <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>')
    w.append('    </linearGradient>')
    w.append('    <linearGradient id="ciel" x1="0" y1="0" x2="0" y2="1">')
    w.append('      <stop offset="0" stop-color="#0000FF"/>')
    w.append('      <stop offset="1" stop-color="#00FFFF"/>')
    w.append('    </linearGradient>')
    w.append('  </defs>')
    # fond en dégradé
    w.append('  <rect x="0" y="0" width="600" height="95" fill="url(#bande)"/>')
    w.append('  <rect x="0" y="0" width="600" height="40" fill="url(#lueur)"/>')
    # pellicule en bas : bande noire et perforations
    w.append('  <rect x="0" y="79" width="600" height="16" fill="#000000" '
             'fill-opacity="0.55"/>')
    for i in range(30):
        w.append('  <rect x="%d" y="83" width="10" height="8" rx="1.5" '
                 'fill="#FFFFFF" fill-opacity="0.8"/>' % (6 + i * 20))
    # cadres superposés à gauche
    cadres = [
        (18, 10, -8, '#808080'),
        (40, 14, 6, '#C0C0C0'),
    ]
    for x, y, angle, coul in cadres:
        w.append('  <g transform="translate(%d,%d) rotate(%d,42,30)">' % (x, y, angle))
        w.append('    <rect x="3" y="3" width="84" height="60" fill="#000000" '
                 'fill-opacity="0.4"/>')
        w.append('    <rect x="0" y="0" width="84" height="60" fill="%s" '
                 'stroke="#000000" stroke-width="1.5"/>' % coul)
        w.append('    <rect x="7" y="7" width="70" height="46" fill="#000080" '
                 'stroke="#404040" stroke-width="1"/>')
        w.append('    <polygon points="10,50 34,22 58,50" fill="#008080"/>')
        w.append('  </g>')
    # cadre de devant : paysage
    w.append('  <g transform="translate(70,14) rotate(-3,42,30)">')
    w.append('    <rect x="3" y="3" width="84" height="60" fill="#000000" '
             'fill-opacity="0.45"/>')
    w.append('    <rect x="0" y="0" width="84" height="60" fill="#808000" '
             'stroke="#000000" stroke-width="1.5"/>')
    w.append('    <rect x="2" y="2" width="80" height="3" fill="#FFFF00" '
             'fill-opacity="0.7"/>')
    w.append('    <rect x="7" y="7" width="70" height="46" fill="url(#ciel)"/>')
    w.append('    <circle cx="54" cy="20" r="7" fill="#FFFF00"/>')
    w.append('    <path d="M7,53 L7,40 Q24,26 44,38 Q60,30 77,40 L77,53 Z" '
             'fill="#008000"/>')
    w.append('    <path d="M20,53 Q44,34 77,46 L77,53 Z" fill="#00FF00"/>')
    w.append('    <rect x="7" y="7" width="70" height="46" fill="none" '
             'stroke="#000000" stroke-width="1"/>')
    w.append('  </g>')
    # titre
    police = ('font-family="DejaVu Sans, sans-serif" font-size="58" '
              'font-weight="bold"')
    w.append('  <text x="203" y="66" %s fill="#000000" fill-opacity="0.5">'
             'Pivorelle</text>' % police)
    w.append('  <text x="200" y="63" %s fill="#FFFFFF">Pivorelle</text>' % police)
    # petits carrés de pellicule décoratifs en haut à droite
    for i, coul in enumerate(('#FFFF00', '#00FF00', '#00FFFF', '#FF00FF')):
        w.append('  <rect x="%d" y="10" width="14" height="14" fill="%s" '
                 'stroke="#000000" stroke-width="1"/>' % (510 + i * 20, coul))
    w.append('</svg>')
    return '\n'.join(w) + '\n'


# --- Programme principal -----------------------------------------------------

def main():
    racine = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    dossier = os.path.join(racine, 'forms', 'images')
    os.makedirs(dossier, exist_ok=True)
    xpms = [
        ('pivorelle.xpm', 'pivorelle_xpm', icone_programme()),
        ('lancer.xpm', 'lancer_xpm', icone_lancer()),
        ('aide.xpm', 'aide_xpm', icone_aide()),
        ('quitter.xpm', 'quitter_xpm', icone_quitter()),
        ('ok.xpm', 'ok_xpm', icone_ok()),
    ]
    for fichier, nom, g in xpms:
        if fichier != 'pivorelle.xpm':
            assert g[15][0] == FOND, fichier
        ecrire_xpm(os.path.join(dossier, fichier), nom, g)
    ecrire_png(os.path.join(dossier, 'pivorelle-32.png'), xpms[0][2])
    for fichier, texte in (('pivorelle.svg', svg_programme()),
                           ('banniere.svg', svg_banniere())):
        with open(os.path.join(dossier, fichier), 'w', encoding='utf-8',
                  newline='\n') as f:
            f.write(texte)
    return 0


if __name__ == '__main__':
    sys.exit(main())
