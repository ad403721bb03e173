#include "kit/PlaceholderWindow.h"

int main(int argc, char** argv) {
    return kit::runPlaceholderWindow(argc, argv);
}
