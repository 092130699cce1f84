// reg: query and change the registry store from the command line.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/registry/tool/reg_command.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    kv::RegCommand command(out, err, &in);
    return command.run(app.arguments().mid(1));
}
