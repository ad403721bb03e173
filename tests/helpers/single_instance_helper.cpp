// A launch reduced to the single-instance step, for tests that start several at once:
// it waits on standard input (closed by the test to start every helper together), then
// claims the instance and prints what it became. "first" keeps running and prints each
// message handed to it, until killed.
#include "kit/services/SingleInstance.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: single_instance_helper NAME MESSAGE\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    kit::SingleInstance instance(argv[1]);
    switch (instance.claim(argv[2])) {
    case kit::SingleInstance::Role::handedOver:
        std::cout << "handed" << std::endl;
        return 0;
    case kit::SingleInstance::Role::unanswered:
        std::cout << "unanswered" << std::endl;
        return 4;
    case kit::SingleInstance::Role::first:
        break;
    }
    if (!instance.listen([](const std::string& message) { std::cout << "got " << message << std::endl; })) {
        std::cout << "no socket" << std::endl;
        return 3;
    }
    std::cout << "first" << std::endl;
    return app.exec();
}
