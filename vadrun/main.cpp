/*
 * Hands the command line to the launcher application and returns its status.
 */
#include "vadrunConsoleApp.h"

#include "App/IApp.h"

int main(int argc, char** argv)
{
    vadrunConsoleApp application;
    return application.Run(Tessarin::App::MakeArgumentList(argc, argv));
}
