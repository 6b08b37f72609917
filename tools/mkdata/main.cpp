// korvath-mkdata OUTDIR            writes OUTDIR/hv1, OUTDIR/hv6 and OUTDIR/kvd
// korvath-mkdata --check OUTDIR    reads them back and runs every self-check
// Options: --demos DIR  embed recorded demo files DIR/DEMO<d>.<ext>
//          --set hv1|hv3|hv6|kvd  only this set (repeatable)
//          --literal  map planes without Orrel copies (escapes only)
//          --render DIR  also draw every map of the sets top-down as DIR/<ext>_map<n>.bmp
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build.h"

// Parses the arguments into a list of sets, then takes the sets one by one through the mk library.
// With a picture directory given, a set is drawn first from freshly built data, not from the files
// in OUTDIR. After that it is either checked against its directory or built and written there. The
// first set that fails ends the run with status 1, so later sets are not reached; bad arguments
// give status 2 before any work starts.
int main(int argc, char** argv)
{
    bool check = false, literal = false;
    std::string out, demos, render;
    std::vector<mk::SetId> sets;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that needs a value but comes last fails its i + 1 < argc test and falls
        // through to the unknown-argument error. A second OUTDIR ends there too, because out is
        // already filled.
        if (a == "--check") check = true;
        else if (a == "--literal") literal = true;
        else if (a == "--demos" && i + 1 < argc) demos = argv[++i];
        else if (a == "--render" && i + 1 < argc) render = argv[++i];
        else if (a == "--set" && i + 1 < argc) {
            std::string s = argv[++i];
            if (s == "hv1") sets.push_back(mk::SetId::HV1);
            else if (s == "hv3") sets.push_back(mk::SetId::HV3);
            else if (s == "hv6") sets.push_back(mk::SetId::HV6);
            else if (s == "kvd") sets.push_back(mk::SetId::KVD);
            else { std::fprintf(stderr, "korvath-mkdata: unknown set %s\n", s.c_str()); return 2; }
        } else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
        else { std::fprintf(stderr, "korvath-mkdata: unknown argument %s\n", a.c_str()); return 2; }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: korvath-mkdata [--check] [--literal] [--demos DIR] [--render DIR] [--set hv1|hv3|hv6|kvd] OUTDIR\n");
        return 2;
    }
    // HV3 is built only when --set asks for it.
    if (sets.empty()) sets = {mk::SetId::HV1, mk::SetId::HV6, mk::SetId::KVD};
    for (mk::SetId s : sets) {
        std::string dir = out + "/" + mk::SetExt(s);
        if (!render.empty()) {
            mk::MakeDirs(render);
            std::vector<mk::MapPlanes> maps = mk::BuildLevels(s);
            for (size_t m = 0; m < maps.size(); m++)
                if (!maps[m].plane[0].empty())
                    mk::WriteMapPicture(render + "/" + mk::SetExt(s) + "_map" + std::to_string(m) + ".bmp",
                                        mk::SetGame(s), maps[m]);
            if (s != mk::SetId::KVD) {
                mk::SetData d = mk::BuildSetData(s, demos);
                mk::WriteArticlePictures(render + "/" + mk::SetExt(s) + "_help", d, 147);
                // Each episode has its own end article from chunk 152 on, while file names count
                // from 1: six episodes give chunks 152 to 157 as _end1 to _end6.
                for (int e = 0; e < mk::SetEpisodes(s); e++)
                    mk::WriteArticlePictures(render + "/" + mk::SetExt(s) + "_end" + std::to_string(e + 1), d, 152 + e);
            }
        }
        if (check) {
            std::string err = mk::CheckSet(dir, s, demos);
            if (!err.empty()) {
                std::fprintf(stderr, "korvath-mkdata: %s/%s\n", dir.c_str(), err.c_str());
                return 1;
            }
            std::printf("%s: all checks passed\n", dir.c_str());
        } else {
            mk::SetData d = mk::BuildSetData(s, demos);
            // Must be set between building and writing: the planes are compressed only when the
            // set is written.
            d.literalMaps = literal;
            if (mk::WriteSetData(dir, d)) continue;
            std::fprintf(stderr, "korvath-mkdata: cannot write %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
