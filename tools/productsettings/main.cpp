// productsettings: sets or lists the product's application settings, in the settings file of a program folder.
//
//   productsettings <program folder> set <name>=<value> ...   sets each text (an empty value sets it empty); the
//                                                             file's other settings are kept
//   productsettings <program folder> list                     one "<name>=<value>" line per text
//   productsettings title                                     the product's title, its main window's name
//
// The file is the one the product reads first when it starts from that folder: "<product title>.settings". It is
// written the way the product writes it (to a private temporary file renamed over the old one).
#include "Tools/ApplicationInformation.h"
#include "Tools/File.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/SingletonRegistry.h"
#include "Type/String.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

class ProductInformation : public Tessarin::Tools::ApplicationInformation {
public:
    explicit ProductInformation(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetApplicationName() const override { return LUMIVANE_PRODUCT_TITLE; }
    Tessarin::Tools::Folder GetExecutableFolder() const override { return Tessarin::Tools::Folder(m_folder); }

private:
    std::string m_folder;
};

int Usage()
{
    std::fprintf(stderr, "usage: productsettings <program folder> set <name>=<value> ...\n"
                         "       productsettings <program folder> list\n"
                         "       productsettings title\n");
    return 2;
}

using Texts = std::map<std::string, std::string>;

Tessarin::Tools::FilePath SettingsFile(const std::string& folder)
{
    return Tessarin::Tools::FilePath(Tessarin::Tools::Folder(folder),
                                     std::string(LUMIVANE_PRODUCT_TITLE) + ".settings");
}

// The file's texts; none when there is no file yet.
bool ReadTexts(const std::string& folder, Texts& texts)
{
    texts.clear();
    const Tessarin::Tools::FilePath path = SettingsFile(folder);
    if (!path.Exists())
        return true;
    Tessarin::Tools::File file;
    if (file.OpenForRead(path) && Tessarin::Type::ReadStringStore(file, texts))
        return true;
    std::fprintf(stderr, "productsettings: %s cannot be read as a settings file\n", path.GetFullPath().c_str());
    return false;
}

int List(const std::string& folder)
{
    Texts texts;
    if (!ReadTexts(folder, texts))
        return 1;
    for (const auto& [name, value] : texts)
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "title") == 0) {
        std::printf("%s\n", LUMIVANE_PRODUCT_TITLE);
        return 0;
    }
    if (argc < 3)
        return Usage();
    const std::string folder = argv[1];
    if (!Tessarin::Tools::Folder(folder).Exists()) {
        std::fprintf(stderr, "productsettings: no folder %s\n", folder.c_str());
        return 1;
    }
    if (std::strcmp(argv[2], "list") == 0 && argc == 3)
        return List(folder);
    if (std::strcmp(argv[2], "set") != 0 || argc < 4)
        return Usage();
    for (int i = 3; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr || equals == argv[i])
            return Usage();
    }
    // A file that is there but cannot be read is left as it is rather than replaced by these texts alone.
    Texts before;
    if (!ReadTexts(folder, before))
        return 1;
    Texts wanted;
    for (int i = 3; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        wanted[std::string(argv[i], static_cast<size_t>(equals - argv[i]))] = equals + 1;
    }
    ProductInformation information(folder);
    Tessarin::Tools::SetApplicationInformation(&information);
    for (const auto& [name, value] : wanted)
        Tessarin::Type::String(name, __FILE__, __LINE__, Tessarin::Type::String::kApplicationStore).Set(value);
    // The store writes its file when it goes.
    Tessarin::Tools::DestroyAllSingletons();
    Tessarin::Tools::SetApplicationInformation(nullptr);
    Texts after;
    if (!ReadTexts(folder, after))
        return 1;
    for (const auto& [name, value] : wanted) {
        auto found = after.find(name);
        if (found == after.end() || found->second != value) {
            std::fprintf(stderr, "productsettings: %s could not be written\n",
                         SettingsFile(folder).GetFullPath().c_str());
            return 1;
        }
    }
    return 0;
}
