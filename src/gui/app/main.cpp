// tavrik: the programming tool's window.
#include "app/application.h"

int main(int argc, char** argv) {
    return tavrik::gui::RunApplication(argc, argv);
}
