#pragma once

#include <string>

namespace Tessarin::Tools {

// The library's version stamp. Each deliverable carries the stamp of its own build: the product's is the
// default, and a program with its own stamp installs it once at start.
struct LibraryStamp {
    int year;
    int month;
    int day;
    int buildNumber;
};

constexpr LibraryStamp kLumivaneStamp{2012, 7, 12, 1335};
constexpr LibraryStamp kVadrunStamp{2012, 6, 29, 1824};

void SetLibraryStamp(const LibraryStamp& stamp);

int GetLibraryYear();
int GetLibraryMonth();
int GetLibraryDay();
int GetLibraryBuildNumber();
std::string GetLibraryBuildString();
// This build is not a Windows program: the platform text says so, and nothing offers it a Windows installer.
std::string GetLibraryPlatform();
int GetLibraryBits();
std::string GetLibraryConfiguration();
std::string GetLibraryVersionText();
std::string GetLibraryCreditText();

bool IsDebuggerAttached();
bool BreakIfDebugging();

}  // namespace Tessarin::Tools
