#pragma once

#include <string>

// The product's application object. Its nested classes are the product's sharing-service workflow and the local
// patient database that workflow makes.
class OrbelleDialogApp {
public:
    class MyTellarionWorkflow;

    // The identifier the account service knows the product by, and the build date it reports with it.
    static constexpr const char* kApplicationID = "2";
    static std::string GetBuildDate();
};
