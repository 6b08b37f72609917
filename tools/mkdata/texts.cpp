// The help and end articles, in the pager's mark-up. Pictures 3 .. 16 are the
// article illustrations (64 x 48).
#include "build.h"

namespace mk {

// Returns the pager's articles as single strings: a fixed help article, and an end article put
// together for one episode. Both open with ^P and close with ^E, and every further page starts
// with its own ^P. Neither function keeps state between calls, so they can be called in any order
// and as often as needed.
std::string HelpText()
{
    // Adjacent literals join with nothing between them, so the space before a closing quote is
    // what keeps two words apart; a \n stands only where a line or paragraph ends. Each ^C4A
    // heading is followed by ^C00 for the body text, and a new heading needs the same switch back.
    return
        "^P\n"
        "^; Help article: read from the menu and with F1\n"
        "^G16,232,13\n"
        "^C4AWelcome to Halvorsk!\n"
        "^C00You wake in a cold cell deep under the fortress of Halvorsk. "
        "The guards took your pack but forgot the loose stone in the wall. "
        "Now the only way out is up, floor by floor, past everything the "
        "warlord has set to watch the stairs.\n"
        "\n"
        "Each floor ends at an elevator. Step inside, face the switch on the "
        "side wall and press USE to ride up to the next floor.\n"
        "^L126,16\n"
        "^C4AGetting around\n"
        "^C00Walk with the arrow keys, hold RUN to hurry and STRAFE to slide "
        "sideways. Press USE in front of a door to open it.\n"
        "^P\n"
        "^G16,16,9\n"
        "^C4AYour weapons\n"
        "^C00You start with a knife and a pistol. Pick up a machine gun or the "
        "rare chain gun from fallen enemies or hidden stores, then choose "
        "them with the keys 1 to 4.\n"
        "\n"
        "^G76,16,8\n"
        "Clips keep your guns fed. Food and first aid kits restore health; "
        "when you are badly hurt even scraps on the floor will help.\n"
        "^B126,16,288,2\n"
        "^L126,16\n"
        "^C4AScore ^>^C4ALives\n"
        "^C00Treasure, kills ^>Every 40000 points\n"
        "and secrets count. ^>and each extra life.\n"
        "^P\n"
        "^G16,232,5\n"
        "^C4ALocked doors\n"
        "^C00Some doors carry a lock plate. A gold key opens the gold locks and "
        "a silver key the silver ones; you will see the keys you hold on the "
        "right of the status bar. Officers of the guard often carry one.\n"
        "\n"
        "^G86,232,11\n"
        "^C4ASecrets\n"
        "^C00Cracked stones and odd banners are worth a push: press USE against "
        "a wall and it may slide away to reveal a hidden room. A few floors "
        "even hide a second elevator that leads somewhere special.\n"
        "^P\n"
        "^C4AA word of warning\n"
        "^C00^T40,128,12,70\n"
        "^L96,16\n"
        "Somewhere above you waits the warlord himself, and he is not alone. "
        "Save your game often, keep an eye on your ammunition and listen for "
        "the shouts of the guards behind the doors.\n"
        "\n"
        "^C48Good luck. Halvorsk is waiting.\n"
        "^E\n";
}

// Fills a common two-page frame from two tables. The episode counts from 0 and must be 0 .. 5, as
// it indexes both tables directly. Episode 0 gives the number 1 in the remark line, "the prison
// levels" in the first paragraph and the armoury as what lies ahead.
std::string EndText(int episode)
{
    static const char* const place[6] = {
        "the prison levels", "the old armoury", "the deep caves",
        "the marble halls", "the iron works", "the warlord's keep"};
    // Entry i looks ahead to place[i + 1]: entry 0 names the armoury, which is place[1]. The last
    // entry closes the story instead, so reordering episodes means changing both tables together.
    static const char* const next[6] = {
        "The armoury lies above, and its gates are already closing.",
        "Below you the caves are waking up. Something there is hungry.",
        "The marble halls glitter somewhere overhead, full of officers.",
        "Smoke drifts down from the iron works. They know you are coming.",
        "Only the keep remains. The warlord will not run again.",
        "The fortress falls silent behind you. You walk out into the dawn."};
    std::string t;
    t += "^P\n";
    t += "^; End article of episode " + std::to_string(episode + 1) + "\n";
    t += "^G16,16,14\n";
    t += "^C4AYou made it!\n";
    // One operand must be a std::string, since two plain character pointers cannot be added.
    t += std::string("^C00The last guard of ") + place[episode] +
         " falls, and for a moment everything is quiet. You catch your "
         "breath, count your bullets and look around at the wreckage of the "
         "floor you have just cleared.\n\n";
    t += std::string(next[episode]) + "\n";
    // From here on the text is the same for every episode.
    t += "^P\n";
    t += "^G26,232,3\n";
    t += "^C4AWhat now?\n";
    t += "^C00Your score, your time and the secrets you found are written on the "
         "wall of fame. Try again at a harder level, or look for the floors "
         "you missed: every episode hides a secret elevator.\n\n";
    t += "^C48Thank you for playing!\n";
    t += "^E\n";
    return t;
}

} // namespace mk
