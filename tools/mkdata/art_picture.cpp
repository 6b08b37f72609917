// Pictures of the graphics file: menus, status bar, faces, intermission
// letters, title and credits, and the window tiles.
#include "art_figure.h"

namespace mk {

namespace {

// Paints the pictures of both games by number, along with full screens, window tiles and a
// palette. ArtPicture sizes a canvas with PictureSize, turns the number into a role and an index,
// lays the menu background where one is listed, and hands the canvas to the painter for that role.
// The background has to come first, since headings and labels draw over it without clearing.
// Painters write palette indices, many of them taken from a colour ramp by S, a short name for
// Shade. Some painters borrow sprites, wall pages or other pictures.
uint8_t S(Ramp r, float t) { return Shade(r, t); }

// Roles shared by the two games' picture numbers.
enum Role {
    RNone, RIllustration, RFrameTop, RFrameLeft, RFrameRight, RFrameBottom, RMainHeading, RCursor0, RCursor1,
    RRadioOff, RRadioOn, RSoundFx, RSoundDigi, RSoundMusic, RHint, RDiffFace, RSpare, RDisk0, RDisk1,
    RControlHeading, RCustomHeading, RLoadHeading, RSaveHeading, REpisode, RCodeFrame, RHsLevel, RHsName,
    RHsScore, RFaceBig0, RFaceBig1, RBigChar, RVictory, RStatusBar, RTitle, RRating, RCredits, RHsTitle,
    RWeapon, RKeyEmpty, RKey0, RKey1, RDigitBlank, RDigit, RFace, RFaceDead, RFaceGrin, RFaceNeedle,
    RFaceGod, RFaceIdle, RFaceHurt, RPause, RPrepare, RMenuBack, RToughHeading, RCustomMouse, RCustomJoy,
    RCustomKeys, RLevel21,
};

// The meaning of index depends on the role: a character code for RBigChar, a weapon number for
// RWeapon, look and damage packed together for RFace, the part for RTitle. Roles with a single
// picture carry 0.
struct RoleOf { Role role; int index; };

// Number to role for the first game. It has to agree with FirstSize, which gives the canvas the
// chosen painter draws on.
RoleOf FirstRole(int c)
{
    if (c >= 3 && c <= 16) return {RIllustration, c - 3};
    switch (c) {
    case 17: return {RFrameTop, 0};
    case 18: return {RFrameLeft, 0};
    case 19: return {RFrameRight, 0};
    case 20: return {RFrameBottom, 0};
    case 21: return {RMainHeading, 0};
    case 22: return {RCursor0, 0};
    case 23: return {RCursor1, 0};
    case 24: return {RRadioOff, 0};
    case 25: return {RRadioOn, 0};
    case 26: return {RSoundFx, 0};
    case 27: return {RSoundDigi, 0};
    case 28: return {RSoundMusic, 0};
    case 29: return {RHint, 0};
    case 34: case 47: return {RSpare, c};
    case 35: return {RDisk0, 0};
    case 36: return {RDisk1, 0};
    case 37: return {RControlHeading, 0};
    case 38: return {RCustomHeading, 0};
    case 39: return {RLoadHeading, 0};
    case 40: return {RSaveHeading, 0};
    case 48: return {RCodeFrame, 0};
    case 49: return {RHsLevel, 0};
    case 50: return {RHsName, 0};
    case 51: return {RHsScore, 0};
    case 52: return {RFaceBig0, 0};
    case 93: return {RFaceBig1, 0};
    case 53: return {RBigChar, ':'};
    case 64: return {RBigChar, '%'};
    case 91: return {RBigChar, '!'};
    case 92: return {RBigChar, '\''};
    case 94: return {RVictory, 0};
    case 95: return {RStatusBar, 0};
    case 96: return {RTitle, 0};
    case 97: return {RRating, 0};
    case 98: return {RCredits, 0};
    case 99: return {RHsTitle, 0};
    case 104: return {RKeyEmpty, 0};
    case 105: return {RKey0, 0};
    case 106: return {RKey1, 0};
    case 107: return {RDigitBlank, 0};
    case 139: return {RFaceDead, 0};
    case 140: return {RFaceGrin, 0};
    case 141: return {RFaceNeedle, 0};
    case 142: return {RPause, 0};
    case 143: return {RPrepare, 0};
    }
    // The runs below turn a number into an offset from the start of its run. Number 70 gives 'A' +
    // 70 - 65, the letter F. Number 64 lies between the digits and the letters and is answered by
    // its own case above.
    if (c >= 30 && c <= 33) return {RDiffFace, c - 30};
    if (c >= 41 && c <= 46) return {REpisode, c - 41};
    if (c >= 54 && c <= 63) return {RBigChar, '0' + c - 54};
    if (c >= 65 && c <= 90) return {RBigChar, 'A' + c - 65};
    if (c >= 100 && c <= 103) return {RWeapon, c - 100};
    if (c >= 108 && c <= 117) return {RDigit, c - 108};
    if (c >= 118 && c <= 138) return {RFace, c - 118};
    return {RNone, 0};
}

// The second game numbers the same kinds of picture differently, so only this table and SecondSize
// differ; the painters are shared. Here '%' is 43, between the digits 33..42 and the letters
// 44..69.
RoleOf SecondRole(int c)
{
    switch (c) {
    case 3: return {RMenuBack, 0};
    case 4: return {RHint, 0};
    case 5: return {RCursor0, 0};
    case 6: return {RCursor1, 0};
    case 7: return {RRadioOff, 0};
    case 8: return {RRadioOn, 0};
    case 9: case 10: case 11: return {RCustomHeading, c};
    case 12: return {RCustomMouse, 0};
    case 13: return {RCustomJoy, 0};
    case 14: return {RCustomKeys, 0};
    case 15: return {RControlHeading, 0};
    case 16: return {RMainHeading, 0};
    case 17: return {RSoundFx, 0};
    case 18: return {RSoundDigi, 0};
    case 19: return {RSoundMusic, 0};
    case 20: return {RToughHeading, 0};
    case 25: return {RDisk0, 0};
    case 26: return {RDisk1, 0};
    case 27: return {RLoadHeading, 0};
    case 28: return {RSaveHeading, 0};
    case 29: return {RHsTitle, 0};
    case 30: return {RLevel21, 0};
    case 31: return {RFaceBig0, 0};
    case 72: return {RFaceBig1, 0};
    case 32: return {RBigChar, ':'};
    case 43: return {RBigChar, '%'};
    case 70: return {RBigChar, '!'};
    case 71: return {RBigChar, '\''};
    case 73: return {RSpare, 73};
    case 74: return {RTitle, 1};
    case 75: return {RTitle, 2};
    case 76: return {RStatusBar, 0};
    case 77: return {RRating, 0};
    case 78: return {RCredits, 0};
    case 83: return {RKeyEmpty, 0};
    case 84: return {RKey0, 0};
    case 85: return {RKey1, 0};
    case 86: return {RDigitBlank, 0};
    case 118: return {RFaceDead, 0};
    case 119: return {RFaceGrin, 0};
    case 123: case 124: return {RFaceIdle, c - 123};
    case 125: return {RFaceHurt, 0};
    case 126: return {RPause, 0};
    case 127: return {RPrepare, 0};
    }
    if (c >= 21 && c <= 24) return {RDiffFace, c - 21};
    if (c >= 33 && c <= 42) return {RBigChar, '0' + c - 33};
    if (c >= 44 && c <= 69) return {RBigChar, 'A' + c - 44};
    if (c >= 79 && c <= 82) return {RWeapon, c - 79};
    if (c >= 87 && c <= 96) return {RDigit, c - 87};
    if (c >= 97 && c <= 117) return {RFace, c - 97};
    if (c >= 120 && c <= 122) return {RFaceGod, c - 120};
    // A number without a role ends in the default branch of ArtPicture, a canvas filled with
    // colour 0.
    return {RNone, 0};
}

void Face(Canvas &c, int x0, int y0, int w, int h, int look, int damage, int mood);
// Declared ahead because IllustrationPic samples the title picture before TitleScreen is defined.
void TitleScreen(Canvas &c, Game game, int part);

// Text in a font enlarged, filled with a vertical gradient and outlined.
void FancyText(Canvas &c, int x, int y, const std::string &s, int font, int scale, Ramp ramp, uint8_t outline,
               bool centre = false)
{
    // ArtFont counts from 1 (2 is the bold font) while TextWidth counts from 0, hence the + 1. It
    // returns a copy of the font, so it is fetched once, outside the loops.
    Font f = ArtFont(Game::First, font + 1);
    int w = TextWidth(s, font, scale);
    if (centre) x -= w / 2;
    // The outline of the whole string goes down before any fill. In a single pass the outline of
    // each letter would spill over the fill of the letter to its left.
    for (int pass = 0; pass < 2; pass++) {
        int px_ = x;
        for (unsigned char ch : s) {
            int gw = f.width[ch];
            for (int gy = 0; gy < f.height; gy++)
                for (int gx = 0; gx < gw; gx++) {
                    if (!f.glyph[ch][gy * gw + gx]) continue;
                    int X = px_ + gx * scale, Y = y + gy * scale;
                    if (pass == 0) {
                        // The first box reaches one pixel beyond the enlarged font pixel on every
                        // side. The second ends one pixel further right and down, which gives the
                        // outline a small drop shadow.
                        c.Fill(X - 1, Y - 1, scale + 2, scale + 2, outline);
                        c.Fill(X + 1, Y + 1, scale + 1, scale + 1, outline);
                    } else
                        for (int k = 0; k < scale; k++) {
                            // t falls from 1 at the top of the font cell towards 0 at the bottom,
                            // so letters darken downwards. With 10 rows at scale 3, gy 1 and k 0
                            // give t = 1 - 3/30 = 0.9 and shade 0.93; gy 8 and k 2 give t = 0.13
                            // and shade 0.39.
                            float t = 1.0f - (float)(gy * scale + k) / (f.height * scale);
                            c.Fill(X, Y + k, scale, 1, S(ramp, 0.3f + 0.7f * t));
                        }
                }
            px_ += gw * scale;
        }
    }
}

// Metal plaque for menu headings, in the menu background colour around it.
void Heading(Canvas &c, const std::string &text, uint8_t bg, Ramp ramp)
{
    (void)bg; // the backdrop is already in the canvas
    // The canvas height picks the style: 32 rows or more get a metal plaque with the plain font
    // enlarged, lower pictures get bold text at its own size straight on the backdrop.
    int scale = c.h >= 32 ? 3 : 1;
    int font = c.h >= 32 ? 0 : 1;
    if (c.h >= 32) {
        // tw is the text width at scale 2 plus a margin, and half as much again estimates scale 3.
        // On a 160-pixel plaque a text 47 font columns wide gives 106 * 3 / 2 = 159 and keeps
        // scale 3; 48 columns give 162 and drop to scale 2.
        int tw = TextWidth(text, 0, 2) + 12;
        scale = tw * 3 / 2 <= c.w ? 3 : 2;
        if (TextWidth(text, 0, scale) + 8 > c.w) scale = 2;
        c.Bevel(2, 4, c.w - 4, c.h - 8, S(R_Grey, 0.8f), S(R_Grey, 0.2f), S(R_Grey, 0.02f));
        // The 10 is the height of the plain font. At scale 3 in 40 rows the text starts at row 5 +
        // 1 = 6; the extra scale / 2 makes up for part of the empty row on top of each glyph.
        FancyText(c, c.w / 2, (c.h - 10 * scale) / 2 + scale / 2, text, 0, scale, ramp, 0, true);
    } else {
        FancyText(c, c.w / 2, (c.h - 13) / 2, text, font, scale, ramp, 0, true);
    }
}

// The hero's face in a w x h box: look -1 left, 0 ahead, 1 right; damage 0..6.
void Face(Canvas &c, int x0, int y0, int w, int h, int look, int damage, int mood)
{
    // mood: 0 normal, 1 grin, 2 dead, 3 needle (green, dead), 4 god (golden eyes), 5 hurt, 6 breathe out
    float sx = w / 24.0f, sy = h / 32.0f;
    // The face is laid out on a 24 x 32 grid, and X and Y map grid positions into the box. In a 96
    // x 96 picture sx is 4 and sy is 3, so radii have to be scaled for each axis separately.
    auto X = [&](float v) { return x0 + v * sx; };
    auto Y = [&](float v) { return y0 + v * sy; };
    Ramp skin = mood == 3 ? R_Green : R_Skin;
    // Base skin tone. Neck, rim, highlight and nose are offsets from it, so a change of mood
    // shifts them together.
    float st = mood == 3 ? 0.55f : (mood == 2 ? 0.85f : 0.6f);
    c.Fill(x0, y0, w, h, S(R_Grey, 0.1f));
    c.Ellipse(X(12), Y(30), 12 * sx, 5 * sy, S(R_Green, 0.2f));           // shoulders
    c.Fill((int)X(9), (int)Y(22), (int)(6 * sx), (int)(6 * sy), S(skin, st - 0.15f)); // neck
    // A slightly larger and darker ellipse under the face ellipse leaves a thin rim around the
    // head.
    c.Ellipse(X(12 + look * 1.0f), Y(15), 8.2f * sx, 10.5f * sy, S(skin, st - 0.2f));
    c.Ellipse(X(12 + look * 1.0f), Y(15), 7.6f * sx, 10 * sy, S(skin, st));
    c.Ellipse(X(10.5f + look * 1.4f), Y(12), 3.5f * sx, 4 * sy, S(skin, st + 0.12f));
    // hair
    c.Ellipse(X(12 + look * 0.4f), Y(7), 8 * sx, 4.5f * sy, S(R_Brown, 0.35f));
    c.Fill((int)X(4), (int)Y(6), (int)(16 * sx), (int)(3 * sy), S(R_Brown, 0.35f));
    // The parts shift by different amounts with look: hair 0.4, head 1, highlight 1.4, features
    // 2.6. The unequal shifts make the head seem to turn instead of slide.
    float ex = 12 + look * 2.6f;
    // Both dead moods replace the eyes with crosses and the mouth with a straight line. The wounds
    // further down are still added on top.
    if (mood == 2 || mood == 3) {
        for (int side = -1; side <= 1; side += 2) {
            float cx = ex + side * 3.5f;
            c.ThickLine(X(cx - 1.5f), Y(13), X(cx + 1.5f), Y(16), 0.5f * sx, 0);
            c.ThickLine(X(cx + 1.5f), Y(13), X(cx - 1.5f), Y(16), 0.5f * sx, 0);
        }
        c.ThickLine(X(ex - 3), Y(22), X(ex + 3), Y(22), 0.6f * sx, S(R_Red, 0.15f));
    } else {
        for (int side = -1; side <= 1; side += 2) {
            float cx = ex + side * 3.5f;
            c.Ellipse(X(cx), Y(14), 1.8f * sx, 1.2f * sy, 15);
            uint8_t iris = mood == 4 ? S(R_Yellow, 0.9f) : S(R_Blue, 0.35f);
            // The iris moves 0.7 towards the look and has a radius of 0.9, so at most it reaches
            // 1.6, inside the eye's radius of 1.8.
            c.Ellipse(X(cx + look * 0.7f), Y(14), 0.9f * sx, 1.0f * sy, iris);
            float brow = mood == 5 ? 11.2f : 11.8f;
            // For the hurt mood side tilts each brow in mirror image: its end next to the nose
            // drops by 0.6 and its outer end rises by 0.6. For the other moods both ends stay
            // level.
            c.ThickLine(X(cx - 2), Y(brow + (mood == 5 ? side * 0.6f : 0)), X(cx + 2), Y(brow - (mood == 5 ? side * 0.6f : 0)), 0.45f * sx, S(R_Brown, 0.25f));
        }
        c.ThickLine(X(ex), Y(15), X(ex + look * 0.5f), Y(18.5f), 0.5f * sx, S(skin, st - 0.25f)); // nose
        if (mood == 1) {
            c.Ellipse(X(ex), Y(21.5f), 4 * sx, 1.8f * sy, S(R_Red, 0.2f));
            // The teeth keep at least one pixel row, since sy falls below 1 in a box under 32 rows
            // high and the height would be cut to 0.
            c.Fill((int)X(ex - 3.5f), (int)Y(20.5f), (int)(7 * sx), (int)std::max(1.0f, sy), 15);
        } else if (mood == 6 || mood == 5) {
            c.Ellipse(X(ex), Y(21.5f), 1.6f * sx, 1.4f * sy, S(R_Red, 0.15f));
        } else {
            c.ThickLine(X(ex - 2.5f), Y(21.5f), X(ex + 2.5f), Y(21.5f), 0.45f * sx, S(R_Red, 0.3f));
        }
    }
    // wounds grow with the damage
    Rng r(11);
    // The generator starts from the same seed for each face, so the wounds are cumulative: damage
    // 3 draws the four of damage 2 and adds two more. Faces of rising damage therefore match
    // wherever they share a wound.
    for (int i = 0; i < damage * 2; i++) {
        // The two declarators are evaluated left to right, so these draws have a fixed order too.
        // An extra or moved draw in this loop would shift the wounds that follow.
        float fx = 5 + r.Unit() * 14, fy = 8 + r.Unit() * 16;
        // One draw a statement: arguments come in no fixed order.
        uint8_t shade = S(R_Red, 0.35f + 0.3f * r.Unit());
        float ry = (0.6f + r.Unit() * 1.2f) * sy;
        float rx = (0.4f + 0.7f * r.Unit()) * sx;
        c.Ellipse(X(fx), Y(fy), rx, ry, shade);
    }
    // Drawn last so that it covers the finished eye on the right of the picture.
    if (damage >= 4) c.Ellipse(X(ex + 3.5f), Y(14), 2.4f * sx, 2 * sy, S(R_Purple, 0.25f)); // black eye
}

// Picks the nearest source pixel for each target pixel, multiplying before dividing to keep the
// precision: with w = 48, column 47 reads 47 * 64 / 48 = 62. A null mask copies the whole cell,
// otherwise unmasked pixels leave the canvas as it is. Callers pass origins such as (-8, -16), so
// this counts on Set dropping points outside the canvas.
void Blit64(Canvas &c, const std::vector<uint8_t> &px, const std::vector<uint8_t> *mask, int x0, int y0, int w, int h)
{
    // a 64 x 64 cell shrunk or stretched into w x h at (x0, y0)
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int sx = x * 64 / w, sy = y * 64 / h;
            if (!mask || (*mask)[sy * 64 + sx]) c.Set(x0 + x, y0 + y, px[sy * 64 + sx]);
        }
}

// Draws sprite s as a size x size square, keeping the background visible through its mask.
void SpriteInto(Canvas &c, Game game, int s, int x0, int y0, int size)
{
    Sprite sp = ArtSprite(game, s);
    Blit64(c, sp.px, &sp.mask, x0, y0, size, size);
}

void IllustrationPic(Canvas &c, Game game, int k)
{
    // the article illustrations: 3 hero, 4 guard, 5 keys, 6 door, 7 treasure,
    // 8 food and first aid, 9 weapons, 10 switch, 11 cracked wall, 12 boss,
    // 13 fortress, 14 victory laurel, 15 map, 16 ghost
    c.Fill(0, 0, c.w, c.h, S(R_Grey, 0.25f));
    // A lighter floor strip over the last 14 of the 48 rows.
    c.Fill(0, 34, c.w, 14, S(R_Grey, 0.45f));
    auto wall = [&](int page) { Image im = ArtWall(game, page); Blit64(c, im.px, nullptr, 8, 0, 48, 48); };
    // k is the picture number less 3, so case 0 is the hero listed as 3 above and case 13, the
    // ghost, ends in the default.
    switch (k) {
    case 0: Face(c, 12, 2, 40, 44, 0, 0, 1); break;
    // From row -8 a 56-pixel sprite ends at row 47, the last one here. The feet stay in the
    // picture and the overhang is cut at the top.
    case 1: SpriteInto(c, game, 50, 8, -8, 56); break;
    case 2: SpriteInto(c, game, 22, -4, -20, 64); SpriteInto(c, game, 23, 8, -14, 64); break;
    case 3: wall(kWallPages - 8); break;
    case 4: SpriteInto(c, game, 32, -8, -16, 64); SpriteInto(c, game, 34, 10, -16, 64); break;
    case 5: SpriteInto(c, game, 26, -8, -16, 64); SpriteInto(c, game, 27, 12, -16, 64); break;
    case 6:
        // Puts the four weapon pictures into a 2 x 2 grid at half size, with corners at (4, 8),
        // (36, 8), (4, 24) and (36, 24). Four source pixels fall on each target and the last one
        // drawn stays; colour 0 is skipped. The nested ArtPicture call takes the weapon role, so
        // it does not come back here.
        for (int w = 0; w < 4; w++) { Image im = ArtPicture(Game::First, 100 + w); for (int y = 0; y < 24; y++) for (int x = 0; x < 48; x++) if (im.px[y * 48 + x]) c.Set(x / 2 + (w % 2) * 32 + 4, y / 2 + (w / 2) * 16 + 8, im.px[y * 48 + x]); }
        break;
    case 7: wall(41); break;
    case 8: wall(48); break;
    case 9: SpriteInto(c, game, game == Game::First ? 296 : 326, 6, -12, 60); break;
    case 10: {
        Canvas t(320, 200); TitleScreen(t, Game::First, 0);
        // Thins out a window of the title to 64 x 48: every fourth column from 40 to 292 and every
        // second row from 56 to 150.
        for (int y = 0; y < 48; y++) for (int x = 0; x < 64; x++) c.Set(x, y, t.Get(40 + x * 4, 56 + y * 2));
        break;
    }
    case 11:
        // Starts over with an even ground, which removes the floor strip painted above.
        c.Fill(0, 0, c.w, c.h, S(R_Grey, 0.2f));
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 7; i++) { float a = 0.4f + i * 0.33f; c.Ellipse(32 + side * 16 * std::cos(a), 26 - 18 * std::sin(a) + 8, 3, 1.8f, S(R_Green, 0.5f)); }
        c.Disc(32, 24, 8, S(R_Yellow, 0.8f)); c.Disc(32, 24, 5, S(R_Yellow, 0.95f));
        break;
    case 12: wall(54); break;
    default: SpriteInto(c, game, 288, 8, -10, 56); break;
    }
    // The frame comes last because sprites run over the edges of the picture.
    c.Frame(0, 0, c.w, c.h, S(R_Yellow, 0.6f));
}

void StatusBar(Canvas &c, Game game)
{
    Ramp ramp = game == Game::First ? R_Blue : R_Green;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 320; x++) c.Set(x, y, S(ramp, 0.2f + 0.06f * std::sin(y * 0.3f) + 0.03f * Noise01(5, x, y)));
    c.Fill(0, 0, 320, 1, S(ramp, 0.5f));
    c.Fill(0, 39, 320, 1, S(ramp, 0.02f));
    // The same shade DigitPic and KeyPic use for their ground, so their pictures blend into these
    // boxes without a seam.
    uint8_t box = S(R_Grey, 0.02f);
    struct Field { int x, w; const char *label; };
    // x and w give the dark number box; the bevel around it is worked out in the loop. Widths are
    // multiples of 8, the width of a digit picture, so 48 has room for six digits.
    const Field fs[] = {{16, 16, "FLOOR"}, {48, 48, "SCORE"}, {112, 8, "LIVES"}, {168, 24, "HEALTH"}, {216, 16, "AMMO"}};
    for (const Field &f : fs) {
        int bx = f.x - 4, bw = f.w + 8;
        // Widens the bevel on both sides when the label needs more room. A label 26 pixels wide
        // over an 8-pixel field has bw = 16, so d = 12: bx moves 6 left and bw becomes 28.
        if (TextWidth(f.label, 0) + 2 > bw) { int d = TextWidth(f.label, 0) + 2 - bw; bx -= d / 2; bw += d; }
        // The face frame below covers columns 134 to 161. The width is reduced before bx is moved,
        // which keeps the right edge where it was.
        if (bx < 163 && bx + bw > 163 && f.x > 160) { bw -= 163 - bx; bx = 163; } // keep clear of the face
        c.Bevel(bx, 3, bw, 35, S(ramp, 0.05f), S(ramp, 0.12f), S(ramp, 0.45f));
        DrawTextCentered(c, f.x + f.w / 2, 4, f.label, 0, S(R_Yellow, 0.8f));
        c.Fill(f.x, 16, f.w, 16, box);
    }
    // Each frame is 4 pixels larger than its content in both directions: 28 x 36 for a 24 x 32
    // face, 12 x 36 for two 8 x 16 keys one above the other, 52 x 28 for a 48 x 24 weapon.
    c.Bevel(134, 2, 28, 36, S(ramp, 0.05f), S(R_Grey, 0.1f), S(ramp, 0.45f)); // face
    c.Bevel(238, 2, 12, 36, S(ramp, 0.05f), box, S(ramp, 0.45f));            // keys
    c.Bevel(254, 6, 52, 28, S(ramp, 0.05f), box, S(ramp, 0.45f));            // weapon
    c.Fill(240, 4, 8, 16, box); c.Fill(240, 20, 8, 16, box);
    for (int x : {6, 312}) c.Disc(x, 20, 2, S(R_Grey, 0.7f)); // screws
}

void DigitPic(Canvas &c, int d)
{
    c.Fill(0, 0, 8, 16, S(R_Grey, 0.02f));
    // A negative d asks for the blank digit, which is just the ground.
    if (d < 0) return;
    std::string s(1, (char)('0' + d));
    Font f = ArtFont(Game::First, 1);
    int gw = f.width[(unsigned char)s[0]];
    // Font rows 1 to 7 hold the digit, and doubling them fills canvas rows 1 to 14 of 16.
    for (int gy = 1; gy < 8; gy++)
        for (int gx = 0; gx < gw; gx++)
            if (f.glyph[(unsigned char)s[0]][gy * gw + gx]) {
                // gw includes one spacing column, so gw - 1 is the width to centre: a digit 4
                // columns wide starts at column (8 - 4) / 2 = 2.
                int x = gx + (8 - (gw - 1)) / 2, y = 1 + (gy - 1) * 2;
                float t = 1.0f - (gy - 1) / 7.0f;
                c.Fill(x, y, 1, 2, S(R_Red, 0.55f + 0.45f * t));
            }
}

void KeyPic(Canvas &c, int k)
{
    c.Fill(0, 0, 8, 16, S(R_Grey, 0.02f));
    // A negative k draws an empty slot, a faint outline on the ground colour.
    if (k < 0) { c.Frame(1, 1, 6, 14, S(R_Grey, 0.15f)); return; }
    Ramp r = k == 0 ? R_Yellow : R_Grey;
    c.Disc(4, 4, 3, S(r, 0.75f)); c.Disc(4, 4, 1.2f, 0);
    c.Fill(3, 6, 2, 8, S(r, 0.75f));
    c.Fill(5, 10, 2, 1, S(r, 0.75f)); c.Fill(5, 12, 2, 1, S(r, 0.75f));
}

void WeaponPic(Canvas &c, int w)
{
    c.Fill(0, 0, c.w, c.h, S(R_Grey, 0.02f));
    uint8_t m = S(R_Grey, 0.6f), d = S(R_Grey, 0.35f), wood = S(R_Brown, 0.45f);
    switch (w) {
    case 0:
        c.Fill(8, 11, 12, 3, S(R_Brown, 0.3f)); c.Fill(20, 9, 2, 7, S(R_Yellow, 0.6f));
        { std::vector<float> b = {22, 10, 40, 11.5f, 22, 14}; c.Poly(b, S(R_Grey, 0.85f)); }
        break;
    case 1:
        c.Fill(14, 8, 22, 5, m); c.Fill(14, 8, 22, 1, S(R_Grey, 0.85f)); c.Fill(16, 13, 6, 9, d); c.Fill(22, 13, 3, 3, d);
        break;
    case 2:
        c.Fill(4, 8, 36, 4, m); c.Fill(40, 9, 6, 2, d); c.Fill(2, 10, 10, 7, wood); c.Fill(22, 12, 4, 9, d); c.Fill(14, 12, 3, 6, d);
        break;
    default:
        // Three barrels at rows 6, 9 and 12, each lighter than the one above. They start two
        // columns inside the housing, which is drawn afterwards and hides their ends.
        for (int k = 0; k < 3; k++) c.Fill(18, 6 + k * 3, 28, 2, S(R_Grey, 0.5f + 0.12f * k));
        c.Bevel(4, 5, 16, 12, S(R_Grey, 0.75f), S(R_Grey, 0.45f), S(R_Grey, 0.2f)); c.Fill(8, 17, 4, 5, d);
        break;
    }
}

void Disk(Canvas &c, int frame, uint8_t bg)
{
    c.Fill(0, 0, 32, 32, bg);
    c.Bevel(3, 3, 26, 26, S(R_Grey, 0.4f), S(R_Grey, 0.15f), S(R_Grey, 0.02f));
    c.Fill(9, 3, 14, 9, S(R_Grey, 0.7f));
    c.Fill(17, 4, 4, 7, S(R_Grey, 0.2f));
    c.Fill(7, 16, 18, 12, S(R_Grey, 0.9f));
    for (int y = 18; y < 27; y += 3) c.Fill(9, y, 14, 1, S(R_Blue, 0.5f));
    // The light is what tells the two frames apart: green on the left for frame 0, red on the
    // right for frame 1.
    c.Disc(frame ? 26 : 6, 6, 2, frame ? S(R_Red, 0.9f) : S(R_Green, 0.9f)); // activity light
}

void Cursor(Canvas &c, int frame, uint8_t bg)
{
    c.Fill(0, 0, c.w, c.h, bg);
    // a small pistol pointing at the item
    c.Fill(4, 5, 16, 4, S(R_Grey, 0.55f)); c.Fill(4, 5, 16, 1, S(R_Grey, 0.85f));
    c.Fill(4, 9, 5, 6, S(R_Brown, 0.35f));
    c.Fill(9, 9, 3, 2, S(R_Grey, 0.3f));
    // The gun is identical in both frames, so switching between them changes just the muzzle: a
    // flash in frame 1, a dark tip in frame 0.
    if (frame) { c.Disc(21, 6.5f, 2.5f, S(R_Yellow, 0.95f)); c.Set(23, 6, 15); }
    else c.Fill(20, 6, 2, 2, S(R_Grey, 0.2f));
}

void Radio(Canvas &c, bool on, uint8_t bg)
{
    c.Fill(0, 0, c.w, c.h, bg);
    // Discs of shrinking radius, each covering the middle of the one before, leave a dark ring
    // around the button. The red centre goes on top when it is selected.
    c.Disc(8, 5, 4.6f, S(R_Grey, 0.05f));
    c.Disc(8, 5, 3.6f, S(R_Grey, 0.75f));
    if (on) c.Disc(8, 5, 2.2f, S(R_Red, 0.8f));
}

void Episode(Canvas &c, int e)
{
    // One sky for each episode, so e must be 0 to 5; FirstRole gives exactly these for pictures 41
    // to 46.
    static const Ramp sky[6] = {R_Blue, R_Red, R_Green, R_Purple, R_Orange, R_Grey};
    for (int y = 0; y < c.h; y++) c.Fill(0, y, c.w, 1, S(sky[e], 0.15f + 0.03f * y));
    // a different silhouette per episode: keep, tower, caves, ruins, fortress, throne
    uint8_t k = S(R_Grey, 0.02f);
    switch (e) {
    case 0: c.Fill(8, 10, 32, 14, k); for (int x = 8; x < 40; x += 6) c.Fill(x, 7, 3, 3, k); break;
    case 1: c.Fill(20, 3, 8, 21, k); c.Fill(17, 2, 14, 3, k); c.Fill(4, 16, 40, 8, k); break;
    // The same height h is taken from the ceiling and the floor. It stays within 1 to 11, so at
    // least two of the 24 rows remain open between them.
    case 2: for (int x = 0; x < c.w; x++) { int h = 6 + (int)(5 * std::sin(x * 0.4f)); c.Fill(x, 0, 1, h, k); c.Fill(x, c.h - h, 1, h, k); } break;
    // The remainder staggers the tops of the pillars: rows 8, 13, 9 and 14. Their height of 24
    // runs past the bottom edge, so no pillar ends in mid-air.
    case 3: for (int i = 0; i < 4; i++) c.Fill(6 + i * 10, 8 + (i * 5) % 9, 5, 24, k); break;
    case 4: c.Fill(2, 12, 44, 12, k); c.Fill(10, 6, 8, 6, k); c.Fill(30, 6, 8, 6, k); break;
    case 5: c.Fill(18, 8, 12, 16, k); c.Fill(14, 14, 20, 10, k); c.Disc(24, 6, 4, S(R_Yellow, 0.8f)); break;
    }
    c.Frame(0, 0, c.w, c.h, S(R_Grey, 0.6f));
    FancyText(c, c.w - 10, 12, std::to_string(e + 1), 0, 1, R_Yellow, 0);
}

void BigChar(Canvas &c, int ch)
{
    c.Fill(0, 0, c.w, c.h, 127);
    std::string s(1, (char)ch);
    // At scale 2 the spacing column is 2 pixels wide; leaving it out centres the visible letter. A
    // digit 4 columns wide gives 10 - 2 = 8 and exactly fills an 8-pixel picture.
    int w = TextWidth(s, 0, 2) - 2; // trailing spacing column
    FancyText(c, (c.w - w) / 2, 0, s, 0, 2, R_Yellow, S(R_Orange, 0.1f));
}

// Paints the full 320 x 200 scene whatever part is asked for, then passes on all of it or one
// strip. The caller's canvas is replaced, size included, and anything drawn in it before is lost.
void TitleScreen(Canvas &out, Game game, int part)
{
    Canvas c(320, 200);
    // dusk sky, a fortress on a hill, the name in large letters
    Ramp sky = game == Game::First ? R_Red : R_Blue;
    for (int y = 0; y < 200; y++) c.Fill(0, y, 320, 1, S(sky, 0.05f + 0.5f * y / 200.0f));
    // Star places and brightness come from hashes of i, so the sky is the same on each run and in
    // both halves of a split title.
    for (int i = 0; i < 60; i++) c.Set(Hash(i, 1) % 320, Hash(i, 2) % 90, S(R_Grey, 0.6f + 0.4f * Noise01(i)));
    c.Disc(284, 40, 14, S(R_Yellow, 0.85f));
    // Cuts the moon to a crescent with a second disc in the sky colour of row 36. The formula
    // repeats the gradient above, so the two must change together.
    c.Disc(290, 36, 12, S(sky, 0.05f + 0.5f * 36 / 200.0f));
    uint8_t k = S(R_Grey, 0.02f), k2 = S(R_Grey, 0.08f);
    if (game == Game::Second) {
        // jagged mountains and a lone watchtower with a lit window
        for (int x = 0; x < 320; x++) {
            // h is the top row of the mountain, so a smaller value is higher. Where the first sine
            // crosses zero its absolute value has a sharp corner, which makes a pointed summit
            // instead of a round one.
            int h = 120 + (int)(30 * std::fabs(std::sin(x * 0.023f)) + 14 * std::fabs(std::sin(x * 0.061f + 1)));
            c.Fill(x, h, 1, 200 - h, k2);
        }
        // Nearer hills in the darker shade, drawn over the mountains. The tower's foot at row 153
        // sinks into them and shares their colour, so no joint shows.
        for (int x = 0; x < 320; x++) { int h = 150 + (int)(8 * std::sin(x * 0.05f)); c.Fill(x, h, 1, 200 - h, k); }
        c.Fill(196, 70, 26, 84, k);
        c.Fill(190, 62, 38, 10, k);
        for (int x = 190; x < 228; x += 8) c.Fill(x, 56, 5, 6, k);
        c.Fill(206, 84, 6, 9, S(R_Yellow, 0.8f));
        c.Fill(206, 110, 6, 9, S(R_Yellow, 0.7f));
    } else {
        for (int x = 0; x < 320; x++) { int h = 130 + (int)(12 * std::sin(x * 0.02f) + 6 * std::sin(x * 0.07f)); c.Fill(x, h, 1, 200 - h, k2); }
        c.Fill(70, 92, 180, 50, k);
        for (int x = 70; x < 250; x += 12) c.Fill(x, 86, 7, 6, k);
        for (int tx : {60, 150, 240}) { c.Fill(tx, 66, 22, 76, k); for (int x = tx; x < tx + 22; x += 6) c.Fill(x, 60, 4, 6, k); }
        for (int w = 0; w < 9; w++) c.Fill(80 + w * 19, 104, 3, 5, S(R_Yellow, 0.8f)); // lit windows
        c.Fill(155, 80, 3, 5, S(R_Yellow, 0.8f));
    }
    const char *name = game == Game::First ? "HALVORSK" : "KELVANE";
    FancyText(c, 160, 14, name, 0, 5, R_Yellow, 0, true);
    FancyText(c, 160, 162, game == Game::First ? "3-D" : "A 3-D adventure", 1, 1, R_Grey, 0, true);
    if (part != 0) { // the second game's title is two pictures: top 80 rows, bottom 120
        // Part 1 copies rows 0 to 79 and part 2 rows 80 to 199. The heights have to equal those
        // SecondSize gives for pictures 74 and 75.
        Canvas part_(320, part == 1 ? 80 : 120);
        int y0 = part == 1 ? 0 : 80;
        for (int y = 0; y < part_.h; y++)
            for (int x = 0; x < 320; x++) part_.px[y * 320 + x] = c.px[(y + y0) * 320 + x];
        c = part_;
    }
    out = c;
}

void Credits(Canvas &c, Game game)
{
    for (int y = 0; y < 200; y++) c.Fill(0, y, 320, 1, S(R_Blue, 0.02f + 0.12f * y / 200.0f));
    FancyText(c, 160, 10, "CREDITS", 0, 3, R_Yellow, 0, true);
    const char *lines[] = {
        "Engine and tools", "the Korvath workshop",
        "", "Levels and pictures", "drawn by our own programs",
        "", "Music and sound effects", "synthesised note by note",
        "", "Thanks for playing!",
    };
    int y = 52;
    for (const char *l : lines) {
        // Headings are the first line, known by the starting value of y, and lines that begin with
        // "Levels" or "Music". A new heading with another first word needs its own test here, or
        // it is drawn as plain text.
        bool head = l[0] && (y == 52 || std::string(l).find("Levels") == 0 || std::string(l).find("Music") == 0);
        DrawTextCentered(c, 160, y, l, head ? 1 : 0, head ? S(R_Yellow, 0.8f) : S(R_Grey, 0.9f));
        // A text line takes 13 rows, the height of the bold font, and an empty entry leaves a gap
        // of 6.
        y += l[0] ? 13 : 6;
    }
    (void)game;
}

void Rating(Canvas &c)
{
    c.Fill(0, 0, c.w, c.h, 130);
    c.Bevel(4, 4, c.w - 8, c.h - 8, S(R_Grey, 0.95f), S(R_Grey, 0.85f), S(R_Grey, 0.4f));
    // The bar covers rows 8 to 23, where the 13 rows of bold text starting at row 11 end exactly.
    c.Fill(8, 8, c.w - 16, 16, 0);
    DrawTextCentered(c, c.w / 2, 11, "NOTICE", 1, 15);
    DrawTextCentered(c, c.w / 2, 30, "Fantasy combat", 0, 0);
    DrawTextCentered(c, c.w / 2, 42, "and cartoon", 0, 0);
    DrawTextCentered(c, c.w / 2, 54, "blood", 0, 0);
}

void Pause(Canvas &c)
{
    c.Bevel(0, 0, 64, 32, S(R_Grey, 0.9f), S(R_Red, 0.4f), S(R_Red, 0.1f));
    FancyText(c, 32, 10, "PAUSED", 0, 1, R_Yellow, 0, true);
    c.Fill(22, 22, 6, 1, 15); c.Fill(36, 22, 6, 1, 15);
}

void Prepare(Canvas &c, Game game)
{
    Ramp r = game == Game::First ? R_Blue : R_Green;
    c.Bevel(0, 0, 224, 48, S(r, 0.5f), S(r, 0.2f), S(r, 0.02f));
    FancyText(c, 112, 6, "Get ready!", 1, 1, R_Yellow, 0, true);
    c.Fill(8, 28, 208, 12, S(r, 0.1f));
}

void HsTitle(Canvas &c, Game game)
{
    // The two games differ in width here: 320 pixels take scale 4, 224 take scale 3. No ground is
    // painted, as Backdrop has filled the canvas already.
    int scale = c.w >= 300 ? 4 : 3;
    FancyText(c, c.w / 2, (c.h - 10 * scale) / 2, "HIGH SCORES", 0, scale, R_Yellow, 0, true);
    c.Fill(8, c.h - 4, c.w - 16, 1, S(R_Yellow, 0.6f));
}

void SmallLabel(Canvas &c, const char *text, uint8_t bg)
{
    (void)bg;
    // font rows 1 .. 8 hold capitals: draw one row up so they fit 8 rows
    DrawText(c, 0, -1, text, 0, 15);
}

void Hint(Canvas &c, uint8_t bg)
{
    (void)bg;
    // Rows 0 .. 6 lie under the edges of the menu windows.
    DrawText(c, 0, 6, "Arrows Enter Esc", 0, S(R_Yellow, 0.85f));
}

// Two families of diagonals, 24 pixels apart, form a lattice. 480 is a multiple of 24, so adding
// it does not move the lines. The colour depends on the screen position alone, which lets Backdrop
// continue the pattern behind a picture.
uint8_t MenuBackAt(int x, int y) { return (((x + y) % 24 == 0) || ((x - y + 480) % 24 == 0)) ? 155 : 157; }

void MenuBack(Canvas &c)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) c.Set(x, y, MenuBackAt(x, y));
}

// What the menu screen shows behind a picture drawn at (x, y): the screen
// fill (or the second game's backdrop) and the stripes across the top.
struct Spot { int x, y; bool stripes; };

// Gives the screen position a picture is expected at and whether the top stripes run behind it. s
// is written when the result is true and left alone otherwise, so callers must test the result
// before reading it. If a menu draws a picture elsewhere, its entry has to follow or the
// background will show a seam.
bool BackSpot(Game game, int chunk, Spot &s)
{
    if (game == Game::First) {
        switch (chunk) {
        case 21: s = {84, 0, true}; return true;
        case 37: case 38: s = {80, 0, true}; return true;
        case 39: case 40: s = {60, 0, true}; return true;
        case 99: s = {48, 0, true}; return true;
        case 26: s = {100, 0, false}; return true;
        case 27: s = {100, 65, false}; return true;
        case 28: s = {100, 130, false}; return true;
        case 29: s = {112, 184, false}; return true;
        case 49: s = {160, 68, false}; return true;
        case 50: s = {32, 68, false}; return true;
        case 51: s = {224, 68, false}; return true;
        }
        return false;
    }
    switch (chunk) {
    case 16: s = {84, 0, true}; return true;
    case 9: case 10: case 11: case 15: s = {80, 0, true}; return true;
    case 27: case 28: s = {60, 0, true}; return true;
    case 29: s = {0, 0, true}; return true;
    case 17: s = {100, 0, false}; return true;
    case 18: s = {100, 65, false}; return true;
    case 19: s = {100, 130, false}; return true;
    case 12: s = {128, 48, false}; return true;
    case 13: s = {40, 88, false}; return true;
    case 14: s = {112, 120, false}; return true;
    case 20: s = {70, 68, false}; return true;
    case 4: s = {112, 184, false}; return true;
    }
    return false;
}

void Backdrop(Canvas &c, Game game, const Spot &s)
{
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            // Rounds the left edge down to a multiple of 8, so a picture listed at x = 100 takes
            // its background from column 96 on.
            int sx = (s.x & ~7) + x, sy = s.y + y;
            uint8_t col;
            // In the first game the stripe is rows 10 to 33 in colour 0 with a line of 44 at row
            // 32. In the second it is rows 10 to 31 and row 33, and the lattice shows through at
            // row 32.
            if (game == Game::First) col = (s.stripes && sy >= 10 && sy < 34) ? (sy == 32 ? 44 : 0) : 41;
            else col = (s.stripes && ((sy >= 10 && sy < 32) || sy == 33)) ? 0 : MenuBackAt(sx, sy);
            c.Set(x, y, col);
        }
}

void Victory(Canvas &c)
{
    c.Fill(0, 0, c.w, c.h, 127);
    Canvas fig(64, 64);
    Look l;
    l.coat = {R_Green, 0.3f}; l.legs = {R_Olive, 0.2f}; l.skin = {R_Skin, 0.6f};
    l.boots = {R_Brown, 0.1f}; l.hat = {R_Brown, 0.3f}; l.belt = {R_Brown, 0.2f};
    l.hatKind = HatBald; l.gun = GunChain;
    DrawFigure(fig, l, PStand, 1, 0, 1);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 72; x++) {
            // Enlarges the 64 x 64 figure about its middle, column 32 landing on column 36.
            // Columns 0 to 71 read source columns 12 to 52, so the empty margins at the sides are
            // left out.
            int sx = 32 + (x - 36) * 64 / 110, sy = y * 64 / 118;
            if (fig.Ink(sx, sy)) c.Set(x, y, fig.Get(sx, sy));
        }
}

} // namespace

// Entry point for a picture of either game. Size and role come from separate tables keyed by the
// same number, so a new picture needs an entry in both, and one in BackSpot if it sits on a menu
// background.
Image ArtPicture(Game game, int chunk)
{
    int w, h;
    PictureSize(game, chunk, w, h);
    // An unknown number still yields a valid image: 8 x 8 pixels, filled by the default branch
    // below.
    if (w == 0) { w = 8; h = 8; }
    Canvas c(w, h, 0);
    RoleOf r = game == Game::First ? FirstRole(chunk) : SecondRole(chunk);
    uint8_t menuBg = game == Game::First ? 45 : 157;
    Spot spot;
    // Has to run before the painters. Headings, labels, the hint and the high-score title leave
    // pixels untouched and rely on this ground.
    if (BackSpot(game, chunk, spot)) Backdrop(c, game, spot);
    switch (r.role) {
    case RIllustration: IllustrationPic(c, game, r.index); break;
    case RFrameTop: case RFrameBottom: case RFrameLeft: case RFrameRight:
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int u = (r.role == RFrameLeft || r.role == RFrameRight) ? y : x;
                int v = (r.role == RFrameLeft || r.role == RFrameRight) ? x : y;
                // A checkerboard of 8-pixel squares. The top and side frames are 8 pixels deep, so
                // they show a single row of alternating squares.
                c.Set(x, y, (u % 16 < 8) != (v % 16 < 8) ? S(R_Brown, 0.3f) : S(R_Brown, 0.45f));
            }
        c.Frame(0, 0, w, h, S(R_Yellow, 0.6f));
        if (r.role == RFrameBottom) { // a light plate for the page number, printed in a dark colour
            c.Bevel(188, 3, 108, 16, S(R_Skin, 0.95f), S(R_Skin, 0.85f), S(R_Brown, 0.4f));
        }
        break;
    case RMainHeading: Heading(c, "OPTIONS", menuBg, R_Yellow); break;
    case RControlHeading: Heading(c, "CONTROL", menuBg, R_Yellow); break;
    case RCustomHeading: Heading(c, "CUSTOMIZE", menuBg, R_Yellow); break;
    case RLoadHeading: Heading(c, "LOAD GAME", menuBg, R_Yellow); break;
    case RSaveHeading: Heading(c, "SAVE GAME", menuBg, R_Yellow); break;
    case RSoundFx: Heading(c, "Sound Effects", menuBg, R_Yellow); break;
    case RSoundDigi: Heading(c, "Digitized Sound", menuBg, R_Yellow); break;
    case RSoundMusic: Heading(c, "Music", menuBg, R_Yellow); break;
    case RToughHeading: Heading(c, "How tough are you?", menuBg, R_Yellow); break;
    case RCustomMouse: Heading(c, "Mouse", menuBg, R_Yellow); break;
    case RCustomJoy: Heading(c, "Joystick", menuBg, R_Yellow); break;
    case RCustomKeys: Heading(c, "Keyboard", menuBg, R_Yellow); break;
    case RCursor0: Cursor(c, 0, menuBg); break;
    case RCursor1: Cursor(c, 1, menuBg); break;
    case RRadioOff: Radio(c, false, menuBg); break;
    case RRadioOn: Radio(c, true, menuBg); break;
    case RHint: Hint(c, 0); break;
    // The four difficulty faces have damage 0, 2, 4 and 6. The first one grins and the last one
    // looks hurt; the black eye starts with the third, at damage 4.
    case RDiffFace: Face(c, 0, 0, w, h, 0, r.index * 2, r.index == 0 ? 1 : (r.index == 3 ? 5 : 0)); break;
    case RSpare: c.Fill(0, 0, w, h, menuBg); c.Disc(w / 2.0f, h / 2.0f, w / 3.0f, S(R_Yellow, 0.7f)); break;
    case RDisk0: Disk(c, 0, menuBg); break;
    case RDisk1: Disk(c, 1, menuBg); break;
    case REpisode: Episode(c, r.index); break;
    case RCodeFrame: c.Bevel(0, 0, w, h, S(R_Cyan, 0.4f), 127, S(R_Cyan, 0.05f)); break;
    case RHsLevel: SmallLabel(c, "LEVEL", 41); break;
    case RHsName: SmallLabel(c, "NAME", 41); break;
    case RHsScore: SmallLabel(c, "SCORE", 41); break;
    case RFaceBig0: Face(c, 0, 0, w, h, 0, 0, 1); break;
    case RFaceBig1: Face(c, 0, 0, w, h, 0, 0, 6); break;
    case RBigChar: BigChar(c, r.index); break;
    case RVictory: Victory(c); break;
    case RStatusBar: StatusBar(c, game); break;
    // Replaces c with a canvas of TitleScreen's own size, so the image takes its size from there.
    case RTitle: TitleScreen(c, game, r.index); break;
    case RRating: Rating(c); break;
    case RCredits: Credits(c, game); break;
    case RHsTitle: HsTitle(c, game); break;
    case RWeapon: WeaponPic(c, r.index); break;
    case RKeyEmpty: KeyPic(c, -1); break;
    case RKey0: KeyPic(c, 0); break;
    case RKey1: KeyPic(c, 1); break;
    case RDigitBlank: DigitPic(c, -1); break;
    case RDigit: DigitPic(c, r.index); break;
    // Index packs three looks for each damage level: 7 gives look 7 % 3 - 1 = 0, straight ahead,
    // and damage 7 / 3 = 2. The 21 indices cover damage 0 to 6.
    case RFace: Face(c, 0, 0, w, h, (r.index % 3) - 1, r.index / 3, 0); break;
    case RFaceDead: Face(c, 0, 0, w, h, 0, 6, 2); break;
    case RFaceGrin: Face(c, 0, 0, w, h, 0, 0, 1); break;
    case RFaceNeedle: Face(c, 0, 0, w, h, 0, 0, 3); break;
    case RFaceGod: Face(c, 0, 0, w, h, r.index - 1, 0, 4); break;
    case RFaceIdle: Face(c, 0, 0, w, h, r.index ? 1 : -1, 0, 6); break;
    case RFaceHurt: Face(c, 0, 0, w, h, 0, 3, 5); break;
    case RPause: Pause(c); break;
    case RPrepare: Prepare(c, game); break;
    case RMenuBack: MenuBack(c); break;
    case RLevel21: c.Fill(0, 0, w, h, 157); DrawText(c, 0, 0, "B", 0, S(R_Yellow, 0.9f)); DrawText(c, 6, 0, "!", 0, S(R_Red, 0.9f)); break;
    default: c.Fill(0, 0, w, h, 0); break;
    }
    return c.ToImage();
}

// Full 320 x 200 screens. Number 96 of the first game is the title; any other request gets the
// credits.
Image ArtScreen(Game game, int chunk)
{
    Canvas c(320, 200, 0);
    bool title = game == Game::First && chunk == 96;
    if (title) TitleScreen(c, game, 0);
    else Credits(c, game);
    return c.ToImage();
}

std::vector<uint8_t> ArtTiles8(Game game)
{
    // 0..7 the window frame (corners and edges), then plain fill tiles
    std::vector<uint8_t> t(72 * 64, 0);
    uint8_t light = game == Game::First ? 43 : 155, dark = game == Game::First ? 35 : 147;
    uint8_t face = game == Game::First ? 23 : 157;
    for (int i = 0; i < 72; i++) {
        Canvas c(8, 8, face);
        switch (i) {
        // Cases 0 to 7 go round the frame in reading order without a middle: top left, top, top
        // right, left, right, bottom left, bottom, bottom right. Later fills cover earlier ones,
        // so their order shapes the corners.
        case 0: c.Fill(0, 0, 8, 8, light); c.Fill(4, 4, 4, 4, face); c.Fill(0, 0, 8, 2, light); break;
        case 1: c.Fill(0, 0, 8, 3, light); c.Fill(0, 3, 8, 1, dark); break;
        case 2: c.Fill(0, 0, 8, 3, light); c.Fill(5, 0, 3, 8, dark); c.Fill(0, 3, 5, 1, dark); break;
        case 3: c.Fill(0, 0, 3, 8, light); c.Fill(3, 0, 1, 8, dark); break;
        case 4: c.Fill(4, 0, 1, 8, light); c.Fill(5, 0, 3, 8, dark); break;
        case 5: c.Fill(0, 0, 3, 8, light); c.Fill(0, 5, 8, 3, dark); c.Fill(3, 0, 1, 5, dark); break;
        case 6: c.Fill(0, 4, 8, 1, light); c.Fill(0, 5, 8, 3, dark); break;
        case 7: c.Fill(0, 5, 8, 3, dark); c.Fill(5, 0, 3, 8, dark); c.Fill(4, 0, 1, 5, light); c.Fill(0, 4, 5, 1, light); break;
        // Fill tiles carry light diagonals where x + y + i is a multiple of 4. Each tile number
        // shifts them by one pixel: tile 8 has a light pixel in its top left corner, tile 9 does
        // not.
        default: for (int p = 0; p < 64; p++) c.px[p] = (uint8_t)(((p % 8) + (p / 8) + i) % 4 ? face : light); break;
        }
        for (int p = 0; p < 64; p++) t[i * 64 + p] = c.px[p];
    }
    return t;
}

// Flattens the second game's palette into 768 bytes, three in a row for each colour, so colour i
// starts at i * 3.
std::vector<uint8_t> ArtTitlePalette()
{
    std::vector<uint8_t> p(768);
    const uint8_t(&pal)[256][3] = GamePalette(Game::Second);
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++) p[i * 3 + k] = pal[i][k];
    return p;
}

} // namespace mk
