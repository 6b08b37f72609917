// Program entry of both deliverables; the start-up itself is in hv_main.
#include "hv_main.h"

int main(int argc, char **argv)
{
    return QdMain(argc, argv);
}
