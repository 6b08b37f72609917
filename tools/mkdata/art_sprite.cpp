// Sprites: markers, static objects, enemies and bosses, projectiles and
// explosions, the victory-run figure and the player's weapons.
#include "art_figure.h"

namespace mk {

// A sprite number is turned into a picture here by testing it against ranges in turn, where the
// first match draws and returns. ArtSprite makes a new canvas and hands it to FirstGameSprite or
// SecondGameSprite, which pass scenery, weapons and shots to these three functions. People are a
// Look given to DrawFigure with a pose, a view, a step and a step count. The second game sends its
// common enemies back through the first game's ranges with a shifted number.
void DrawStatic(Canvas &c, Game game, int sprite);       // art_static.cpp
void DrawWeapon(Canvas &c, int weapon, int frame);       // art_weapon.cpp
void DrawProjectile(Canvas &c, int kind, int frame);     // art_weapon.cpp

namespace {

Tone T(Ramp r, float t) { return Tone{r, t}; }

// Elite and Officer start from a copy of this, so a change here to skin, boots or height shows in
// them too. Coat, legs, hat and belt they set anew.
Look Guard()
{
    Look l;
    l.coat = T(R_Brown, 0.55f); l.legs = T(R_Brown, 0.45f); l.skin = T(R_Skin, 0.6f);
    l.boots = T(R_Grey, 0.1f); l.hat = T(R_Green, 0.12f); l.belt = T(R_Grey, 0.15f);
    l.hatKind = HatHelmet; l.gun = GunPistol; l.height = 0.93f;
    return l;
}
Look Elite()
{
    Look l = Guard();
    l.coat = T(R_Blue, 0.25f); l.legs = T(R_Blue, 0.18f); l.hat = T(R_Blue, 0.12f);
    l.belt = T(R_Yellow, 0.4f); l.gun = GunRifle; l.girth = 1.08f;
    return l;
}
Look Officer()
{
    Look l = Guard();
    l.coat = T(R_Grey, 0.85f); l.legs = T(R_Grey, 0.7f); l.hat = T(R_Grey, 0.15f);
    l.belt = T(R_Grey, 0.05f); l.hatKind = HatCap; l.gun = GunPistol; l.girth = 0.92f;
    return l;
}
Look Mutant()
{
    Look l;
    l.coat = T(R_Grey, 0.35f); l.legs = T(R_Brown, 0.25f); l.skin = T(R_Teal, 0.7f);
    // A bald head has no hat of its own, so hat repeats the skin tone. It is a copy, so skin has
    // to be set before this line.
    l.boots = T(R_Grey, 0.2f); l.hat = l.skin; l.belt = T(R_Brown, 0.3f);
    l.hatKind = HatBald; l.gun = GunClaw; l.eyesGlow = true; l.girth = 0.95f; l.height = 0.95f;
    return l;
}
Look Boss() // first episode's boss: a red-armoured giant with a chain gun
{
    Look l;
    l.coat = T(R_Red, 0.35f); l.legs = T(R_Grey, 0.25f); l.skin = T(R_Skin, 0.55f);
    l.boots = T(R_Grey, 0.05f); l.hat = T(R_Grey, 0.5f); l.belt = T(R_Grey, 0.1f);
    l.hatKind = HatHelmet; l.gun = GunTwinChain; l.height = 1.12f; l.girth = 1.3f; l.armour = true;
    return l;
}
Look Rodevid() // the needle thrower: white coat, bald
{
    Look l;
    l.coat = T(R_Grey, 0.95f); l.legs = T(R_Grey, 0.3f); l.skin = T(R_Skin, 0.75f);
    l.boots = T(R_Grey, 0.1f); l.hat = l.skin; l.belt = T(R_Grey, 0.8f);
    l.hatKind = HatBald; l.gun = GunNeedle; l.height = 1.05f;
    return l;
}
Look FakeBoss() // a hooded fire-spitter in purple robes
{
    Look l;
    l.coat = T(R_Purple, 0.55f); l.legs = T(R_Purple, 0.45f); l.skin = T(R_Skin, 0.45f);
    l.boots = T(R_Purple, 0.2f); l.hat = T(R_Purple, 0.3f); l.belt = T(R_Yellow, 0.7f);
    l.hatKind = HatHood; l.gun = GunNone; l.height = 1.1f; l.girth = 1.15f; l.eyesGlow = true;
    return l;
}
Look ArmouredBoss() // final boss in steel armour, four-barrelled guns
{
    Look l;
    l.coat = T(R_Steel, 0.4f); l.legs = T(R_Grey, 0.45f); l.skin = T(R_Grey, 0.6f);
    l.boots = T(R_Grey, 0.2f); l.hat = T(R_Grey, 0.55f); l.belt = T(R_Yellow, 0.6f);
    l.hatKind = HatHorns; l.gun = GunTwinChain; l.height = 1.13f; l.girth = 1.45f; l.armour = true;
    l.coat = T(R_Grey, 0.5f);
    return l;
}
Look SecondForm() // the final boss out of his armour: black uniform, red cape
{
    Look l;
    l.coat = T(R_Grey, 0.12f); l.legs = T(R_Grey, 0.08f); l.skin = T(R_Skin, 0.6f);
    l.boots = T(R_Grey, 0.02f); l.hat = T(R_Red, 0.4f); l.belt = T(R_Yellow, 0.7f);
    l.hatKind = HatCap; l.gun = GunTwinChain; l.height = 1.05f; l.girth = 1.1f; l.cape = true;
    return l;
}
Look Dede() // rocket trooper in orange
{
    Look l;
    l.coat = T(R_Orange, 0.6f); l.legs = T(R_Orange, 0.35f); l.skin = T(R_Skin, 0.5f);
    l.boots = T(R_Grey, 0.05f); l.hat = T(R_Grey, 0.2f); l.belt = T(R_Grey, 0.1f);
    l.hatKind = HatHelmet; l.gun = GunLauncher; l.height = 1.05f; l.girth = 1.1f;
    return l;
}
Look Zirudo() // tall blue commander with a chain gun
{
    Look l;
    l.coat = T(R_Cyan, 0.3f); l.legs = T(R_Blue, 0.1f); l.skin = T(R_Skin, 0.55f);
    l.boots = T(R_Grey, 0.05f); l.hat = T(R_Cyan, 0.15f); l.belt = T(R_Yellow, 0.7f);
    l.hatKind = HatCap; l.gun = GunChain; l.height = 1.12f; l.girth = 1.05f;
    return l;
}
Look Fat() // huge belly, rocket launcher
{
    Look l;
    l.coat = T(R_Yellow, 0.3f); l.legs = T(R_Brown, 0.4f); l.skin = T(R_Skin, 0.65f);
    l.boots = T(R_Grey, 0.1f); l.hat = T(R_Skin, 0.65f); l.belt = T(R_Grey, 0.1f);
    l.hatKind = HatBald; l.gun = GunLauncher; l.height = 1.05f; l.girth = 1.35f; l.belly = 1.6f;
    return l;
}
Look Hero()
{
    Look l;
    l.coat = T(R_Green, 0.3f); l.legs = T(R_Olive, 0.2f); l.skin = T(R_Skin, 0.6f);
    l.boots = T(R_Brown, 0.1f); l.hat = T(R_Brown, 0.3f); l.belt = T(R_Brown, 0.2f);
    l.hatKind = HatBald; l.gun = GunNone;
    return l;
}
// Second game's own bosses and ghost.
Look Gunner() { Look l = Zirudo(); l.coat = T(R_Red, 0.45f); l.hat = T(R_Grey, 0.3f); l.hatKind = HatHelmet; l.gun = GunTwinChain; l.girth = 1.25f; return l; }
// Built on Mutant, so the claws and the glowing eyes carry over. A new skin does not change hat,
// which still holds the old skin tone until it is set at the end.
Look Brute() { Look l = Mutant(); l.coat = T(R_Brown, 0.3f); l.skin = T(R_Skin, 0.35f); l.height = 1.13f; l.girth = 1.5f; l.belly = 0.6f; l.hatKind = HatHorns; l.hat = T(R_Brown, 0.2f); return l; }
Look RocketBoss() { Look l = Dede(); l.coat = T(R_Green, 0.45f); l.legs = T(R_Green, 0.25f); l.height = 1.1f; l.armour = true; return l; }
Look TwinRocket() { Look l = Dede(); l.coat = T(R_Magenta, 0.45f); l.legs = T(R_Magenta, 0.2f); l.height = 1.12f; l.girth = 1.3f; l.armour = true; return l; }
Look FinalBoss2() { Look l = ArmouredBoss(); l.coat = T(R_Yellow, 0.45f); l.hat = T(R_Yellow, 0.6f); l.hatKind = HatCrown; l.cape = true; l.gun = GunFlame; return l; }

// A boss drawn with one view. Walking frames, shooting frames, dying frames.
void Enemy8(Canvas &c, const Look &l, int rel, int standBase, int walkBase, int pain1, int pain2,
            const int *die, int ndie, int dead, int shootBase, int nshoot, bool &done)
{
    // Starts out true so that each matching branch can just return. It falls back to false at the
    // very end, which tells the caller to try the next enemy.
    done = true;
    if (rel >= standBase && rel < standBase + 8) { DrawFigure(c, l, PStand, rel - standBase, 0, 1); return; }
    // Walking takes 32 numbers: four steps of eight views, with the view counting fastest. With
    // walkBase 58, sprite 75 gives k = 17, so view 1 of step 2.
    if (rel >= walkBase && rel < walkBase + 32) { int k = rel - walkBase; DrawFigure(c, l, PWalk, k % 8, k / 8, 4); return; }
    if (rel == pain1 || rel == pain2) { DrawFigure(c, l, PPain, 0, rel == pain2, 2); return; }
    // The dying numbers come as a list because the second pain frame can sit among them: the
    // mutant dies on 228, 229, 230 and 232, while 231 is pain.
    for (int i = 0; i < ndie; i++) if (rel == die[i]) { DrawFigure(c, l, PDie, 0, i, ndie); return; }
    if (rel == dead) { DrawFigure(c, l, PDead, 0, 0, 1); return; }
    if (rel >= shootBase && rel < shootBase + nshoot) {
        int k = rel - shootBase;
        // Four shooting sprites share three steps: k = 0, 1, 2, 3 becomes 0, 1, 1, 2. With three
        // sprites k is passed on as it is.
        DrawFigure(c, l, PShoot, 0, nshoot == 4 ? (k == 0 ? 0 : (k == 3 ? 2 : 1)) : k, nshoot);
        return;
    }
    done = false;
}

// First sprite number and length of each run of a boss, filled by position in the calls below, so
// the order of the fields matters. In dead, -1 makes the last dying sprite the corpse, and -2
// means this table has none.
struct BossDef {
    int walk, nwalk, shoot, nshoot, die, ndie, dead;
    bool throws;
};

bool BossFrame(Canvas &c, const Look &l, int s, const BossDef &b)
{
    if (s >= b.walk && s < b.walk + b.nwalk) { DrawFigure(c, l, PWalk, 0, s - b.walk, 4); return true; }
    if (s >= b.shoot && s < b.shoot + b.nshoot) {
        int k = s - b.shoot;
        // A throw has two steps, and later sprites would hold the second. Without a throw, three
        // or more shooting sprites alternate between steps 0 and 1, so four give 0, 1, 0, 1.
        if (b.throws) DrawFigure(c, l, PThrow, 0, std::min(k, 1), 2);
        else DrawFigure(c, l, PShoot, 0, b.nshoot >= 3 ? (k % 2 == 1 ? 1 : 0) : k, b.nshoot);
        return true;
    }
    if (s >= b.die && s < b.die + b.ndie) {
        int k = s - b.die;
        // With die 313, ndie 4 and dead -1, sprites 313 to 315 are falling steps 0 to 2 and 316 is
        // the corpse. A boss with its own dead number, such as 303, uses all its dying sprites for
        // the fall.
        if (k == b.ndie - 1 && b.dead == -1) DrawFigure(c, l, PDead, 0, 0, 1);
        else DrawFigure(c, l, PDie, 0, k, b.ndie);
        return true;
    }
    if (s == b.dead) { DrawFigure(c, l, PDead, 0, 0, 1); return true; }
    return false;
}

void Marker(Canvas &c, bool demo)
{
    if (demo) {
        c.Fill(2, 2, 30, 11, Shade(R_Grey, 0.1f));
        DrawText(c, 4, 2, "DEMO", 0, Shade(R_Yellow, 0.9f));
    } else {
        c.Disc(8, 8, 5, Shade(R_Red, 0.3f));
        c.Disc(8, 8, 4, Shade(R_Red, 0.9f));
    }
}

// Empty armour left behind by the armoured final boss.
void EmptyArmour(Canvas &c)
{
    Look l = ArmouredBoss();
    // The last step of a four-step fall serves as the heap of armour. The helmet is painted after
    // it and so lies in front.
    DrawFigure(c, l, PDie, 0, 3, 4);
    Canvas t(64, 64);
    c.Ellipse(22, 60, 8, 4, Shade(R_Grey, 0.5f)); // helmet rolled aside
    c.Ellipse(22, 59, 6, 2.5f, Shade(R_Grey, 0.7f));
}

// The ranges cover 0 to 435 without a gap. Some tests, such as s <= 49, rely on the smaller
// numbers having returned already. A number past the end leaves the canvas untouched.
void FirstGameSprite(Canvas &c, int s)
{
    bool done = false;
    if (s == 0 || s == 1) { Marker(c, s == 0); return; }
    if (s <= 49) { DrawStatic(c, Game::First, s); return; }
    static const int gdie[3] = {91, 92, 93};
    Enemy8(c, Guard(), s, 50, 58, 90, 94, gdie, 3, 95, 96, 3, done); if (done) return;
    if (s >= 99 && s <= 137) {
        Tone fur{R_Brown, 0.5f};
        if (s <= 130) { int k = s - 99; DrawHound(c, fur, PWalk, k % 8, k / 8, 4); }
        else if (s <= 133) DrawHound(c, fur, PDie, 0, s - 131, 3);
        else if (s == 134) DrawHound(c, fur, PDead, 0, 0, 1);
        else DrawHound(c, fur, PThrow, 0, s - 135, 3);
        return;
    }
    static const int edie[3] = {179, 180, 181};
    Enemy8(c, Elite(), s, 138, 146, 178, 182, edie, 3, 183, 184, 3, done); if (done) return;
    static const int mdie[4] = {228, 229, 230, 232};
    Enemy8(c, Mutant(), s, 187, 195, 227, 231, mdie, 4, 233, 234, 4, done); if (done) return;
    static const int odie[4] = {279, 280, 281, 283};
    Enemy8(c, Officer(), s, 238, 246, 278, 282, odie, 4, 284, 285, 3, done); if (done) return;
    if (s >= 288 && s <= 295) {
        static const Ramp gr[4] = {R_Grey, R_Green, R_Blue, R_Purple};
        // Two frames for each of four colours: 291 gives (291 - 288) / 2 = 1, green, and frame 1.
        DrawGhost(c, gr[(s - 288) / 2], (s - 288) & 1, true);
        return;
    }
    if (BossFrame(c, Boss(), s, {296, 4, 300, 3, 304, 3, 303, false})) return;
    if (BossFrame(c, Rodevid(), s, {307, 4, 311, 2, 313, 4, -1, true})) return;
    if (s >= 317 && s <= 320) { DrawProjectile(c, 0, s - 317); return; }
    if (BossFrame(c, FakeBoss(), s, {321, 4, 325, 1, 328, 6, -1, true})) return;
    if (s == 326 || s == 327) { DrawProjectile(c, 1, s - 326); return; }
    if (s == 341) { EmptyArmour(c); return; }
    if (BossFrame(c, ArmouredBoss(), s, {334, 4, 338, 3, 342, 3, -2, false})) return;
    if (s == 352) { DrawFigure(c, SecondForm(), PDead, 0, 0, 1); return; }
    if (BossFrame(c, SecondForm(), s, {345, 4, 349, 3, 353, 7, -2, false})) return;
    if (BossFrame(c, Dede(), s, {360, 4, 364, 2, 366, 4, -1, false})) return;
    if (s >= 370 && s <= 377) { DrawProjectile(c, 2, s - 370); return; }
    if (s >= 378 && s <= 381) { DrawProjectile(c, 3, s - 378); return; }
    if (s >= 382 && s <= 384) { DrawProjectile(c, 4, s - 382); return; }
    if (BossFrame(c, Zirudo(), s, {385, 4, 389, 3, 393, 3, 392, false})) return;
    if (BossFrame(c, Fat(), s, {396, 4, 400, 4, 404, 4, -1, false})) return;
    if (s >= 408 && s <= 411) { DrawFigure(c, Hero(), PRun, 0, s - 408, 4); return; }
    if (s >= 412 && s <= 415) { DrawFigure(c, Hero(), PJump, 0, s - 412, 4); return; }
    // Five frames per weapon: 427 gives weapon 2, frame 1.
    if (s >= 416 && s <= 435) { DrawWeapon(c, (s - 416) / 5, (s - 416) % 5); return; }
}

void SecondGameSprite(Canvas &c, int s)
{
    if (s == 0 || s == 1) { Marker(c, s == 0); return; }
    if (s <= 53) { DrawStatic(c, Game::Second, s); return; }
    // Numbers 54 to 291 become 50 to 287, guard to officer, so this call does not reach the first
    // game's markers, scenery or ghosts. Renumbering those enemies there moves them here too.
    if (s <= 291) { FirstGameSprite(c, s - 4); return; } // the common enemies, four places on
    if (s >= 292 && s <= 299) { DrawProjectile(c, 2, s - 292); return; }
    if (s >= 300 && s <= 303) { DrawProjectile(c, 3, s - 300); return; }
    if (s >= 304 && s <= 306) { DrawProjectile(c, 4, s - 304); return; }
    if (s >= 307 && s <= 314) { DrawProjectile(c, 5, s - 307); return; }
    if (s >= 315 && s <= 318) { DrawProjectile(c, 6, s - 315); return; }
    if (s >= 319 && s <= 321) { DrawProjectile(c, 7, s - 319); return; }
    if (s >= 322 && s <= 325) { DrawProjectile(c, 8, s - 322); return; }
    if (BossFrame(c, Gunner(), s, {326, 4, 330, 3, 334, 3, 333, false})) return;
    if (BossFrame(c, RocketBoss(), s, {337, 4, 341, 4, 345, 4, -1, false})) return;
    if (BossFrame(c, Brute(), s, {349, 4, 353, 4, 357, 4, 361, false})) return;
    if (BossFrame(c, TwinRocket(), s, {362, 4, 366, 4, 370, 6, 376, false})) return;
    if (s >= 377 && s <= 380) { DrawGhost(c, R_Teal, s & 1, true); return; }
    if (s >= 381 && s <= 384) {
        // the ghost fading away, then lying as a puddle
        int k = s - 381;
        // The pool is drawn in its own colours, then each covered pixel is recoloured teal, with i
        // % 3 giving three shades. Returning here also keeps k = 3 away from the modulus below,
        // where 4 - k would be 1 and the whole mask would be cleared.
        if (k == 3) { BloodPool(c, 32, 16); for (int i = 0; i < 4096; i++) if (c.mask[i]) c.px[i] = Shade(R_Teal, 0.3f + 0.1f * (i % 3)); return; }
        DrawGhost(c, R_Teal, k & 1, k == 0);
        // Clearing mask punches holes along diagonals: a quarter of the pixels for k = 0, a third
        // for k = 1 and half for k = 2, so the ghost thins out.
        for (int y = 0; y < 64; y++) for (int x = 0; x < 64; x++) if (((x + y + k) % (4 - k)) == 0) c.mask[y * 64 + x] = 0;
        // Fills the gaps in the middle 16 pixels of the bottom row. It has to follow the hole
        // cutting, or that row would be pierced again.
        if (k < 3) for (int x = 0; x < 64; x++) if (c.mask[63 * 64 + x] == 0 && x >= 24 && x < 40) { c.Set(x, 63, Shade(R_Teal, 0.4f)); }
        return;
    }
    // The pain sprites sit between the shooting and the dying run, and BossDef has no field for
    // them.
    if (s >= 391 && s <= 392) { DrawFigure(c, FinalBoss2(), PPain, 0, s - 391, 2); return; }
    if (BossFrame(c, FinalBoss2(), s, {385, 4, 389, 2, 393, 8, -1, false})) return;
    if (s >= 401 && s <= 420) { DrawWeapon(c, (s - 401) / 5, (s - 401) % 5); return; }
}

} // namespace

Sprite ArtSprite(Game game, int sprite)
{
    // The size is tied to the fading ghost above, which indexes mask as y * 64 + x and loops over
    // 4096 pixels, so the two must change together.
    Canvas c(64, 64);
    if (game == Game::First) FirstGameSprite(c, sprite);
    else SecondGameSprite(c, sprite);
    Sprite s;
    s.px = c.px;
    s.mask = c.mask;
    return s;
}

} // namespace mk
