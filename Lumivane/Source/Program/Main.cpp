#include "Product/OrbelleDialogApp.h"

#include "App/IApp.h"

// The product's entry: the application object on the stack, the run's answer the exit code.
int main(int argc, char** argv)
{
    int exitCode = -1;
    {
        OrbelleDialogApp application;
        application.SetArgumentMemory(argc, argv);
        exitCode = application.Run(Tessarin::App::MakeArgumentList(argc, argv));
    }
    return exitCode;
}
