#include "Pivra/Specification2D.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContext.h"

#include <algorithm>
#include <cstdint>

namespace Tessarin::Pivra {

using Type::BaseID;
using Workflow::SelectionContextState;

Specification2D::Specification2D(const Attributes& attributes) : Attributes(attributes) {}

Specification2D::Specification2D(const Specification2D& other) : DataContext(), Attributes()
{
    *this = other;
}

Specification2D& Specification2D::operator=(const Specification2D& other)
{
    if (&other == this)
        return *this;
    m_configurations.clear();
    DataContext::operator=(other);
    Attributes::operator=(other);
    m_nextID = other.m_nextID;
    for (const auto& configuration : other.m_configurations)
        Adopt(std::make_unique<Configuration2D>(*configuration));
    m_changed = true;
    return *this;
}

Specification2D::~Specification2D()
{
    RemoveAllConfigurations();
}

void Specification2D::SetAttributes(const Attributes& attributes)
{
    Attributes::operator=(attributes);
}

Configuration2D& Specification2D::Adopt(std::unique_ptr<Configuration2D> configuration)
{
    configuration->SetContainer(this);
    m_configurations.push_back(std::move(configuration));
    return *m_configurations.back();
}

int32_t Specification2D::AddConfiguration(const Attributes& attributes)
{
    auto configuration = std::make_unique<Configuration2D>(attributes);
    configuration->SetID(m_nextID++);
    m_changed = true;
    return Adopt(std::move(configuration)).GetID();
}

int32_t Specification2D::DuplicateConfiguration(int32_t id, const Attributes& attributes)
{
    const Configuration2D* source = FindConfiguration(id);
    if (source == nullptr)
        return -1;
    auto copy = std::make_unique<Configuration2D>(*source);
    copy->SetID(m_nextID++);
    std::vector<Entry> entries;
    attributes.ToList(entries);
    for (const Entry& entry : entries)
        copy->Attributes::Set(entry.first, entry.second);
    m_changed = true;
    return Adopt(std::move(copy)).GetID();
}

int Specification2D::FindIndex(int32_t id) const
{
    for (size_t i = 0; i < m_configurations.size(); ++i) {
        if (m_configurations[i]->GetID() == id)
            return static_cast<int>(i);
    }
    return -1;
}

void Specification2D::RemoveConfiguration(int32_t id)
{
    const int index = FindIndex(id);
    if (index < 0)
        return;
    m_configurations.erase(m_configurations.begin() + index);
    m_changed = true;
}

void Specification2D::RemoveAllConfigurations()
{
    m_configurations.clear();
    m_changed = true;
}

Configuration2D* Specification2D::GetConfigurationAt(int32_t index)
{
    if (index < 0 || index >= GetNumberOfConfigurations())
        return nullptr;
    return m_configurations[static_cast<size_t>(index)].get();
}

const Configuration2D* Specification2D::GetConfigurationAt(int32_t index) const
{
    return const_cast<Specification2D*>(this)->GetConfigurationAt(index);
}

Configuration2D* Specification2D::FindConfiguration(int32_t id)
{
    return GetConfigurationAt(FindIndex(id));
}

const Configuration2D* Specification2D::FindConfiguration(int32_t id) const
{
    return GetConfigurationAt(FindIndex(id));
}

Configuration2D* Specification2D::FindConfiguration(const std::string& name)
{
    for (const auto& configuration : m_configurations) {
        if (configuration->GetName() == name)
            return configuration.get();
    }
    return nullptr;
}

const Configuration2D* Specification2D::FindConfiguration(const std::string& name) const
{
    return const_cast<Specification2D*>(this)->FindConfiguration(name);
}

bool Specification2D::CanMoveConfiguration(int32_t id, bool up) const
{
    if (m_configurations.empty())
        return false;
    const Configuration2D& end = up ? *m_configurations.front() : *m_configurations.back();
    return end.GetID() != id;
}

void Specification2D::MoveConfiguration(int32_t id, bool up)
{
    const int index = FindIndex(id);
    if (index < 0)
        return;
    const auto at = static_cast<size_t>(index);
    if (up && at > 0)
        std::swap(m_configurations[at], m_configurations[at - 1]);
    else if (!up && at + 1 < m_configurations.size())
        std::swap(m_configurations[at], m_configurations[at + 1]);
    DataContext::UpdateListeners(Datum_Specification2D::Configuration()).IsTrue();
    m_changed = true;
}

void Specification2D::Finalize()
{
    for (const auto& configuration : m_configurations)
        configuration->Finalize();
}

bool Specification2D::IsChanged() const
{
    return m_changed || std::any_of(m_configurations.begin(), m_configurations.end(),
                                    [](const auto& configuration) { return configuration->IsChanged(); });
}

// ---- data access ----

Configuration2D* Specification2D::GetCurrentConfiguration(SelectionContextState& state)
{
    return FindConfiguration(static_cast<int32_t>(state.GetSelection(SelectionSet_Specification2D::Configuration())));
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, Configuration2D*& value)
{
    if (id != Datum_Specification2D::Configuration())
        return false;
    Configuration2D* current = GetCurrentConfiguration(state);
    if (current == nullptr)
        return false;
    value = current;
    return true;
}

bool Specification2D::Set(SelectionContextState&, const BaseID&, Configuration2D* const&)
{
    return false;
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, Region2D*& value)
{
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Get(state, id, value);
}

bool Specification2D::Set(SelectionContextState&, const BaseID&, Region2D* const&)
{
    return false;
}

bool Specification2D::Get(SelectionContextState& state, const BaseID& id, std::string& value)
{
    if (id == Datum_Specification2D::Name()) {
        value = GetName();
        return true;
    }
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Get(state, id, value);
}

bool Specification2D::Set(SelectionContextState& state, const BaseID& id, const std::string& value)
{
    if (id == Datum_Specification2D::Name()) {
        SetName(value);
        UpdateAllListeners().IsTrue();
        m_changed = true;
        return true;
    }
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->Set(state, id, value);
}

bool Specification2D::GetSelectionItems(SelectionContextState& state, const Type::SelectionSet& set,
                                        std::vector<std::pair<int, std::string>>& items)
{
    if (set == SelectionSet_Specification2D::Configuration()) {
        for (const auto& configuration : m_configurations)
            items.emplace_back(configuration->GetID(), configuration->GetName());
        return true;
    }
    Configuration2D* current = GetCurrentConfiguration(state);
    return current != nullptr && current->GetSelectionItems(state, set, items);
}

Type::Result Specification2D::OnOperation(Workflow::SelectionContext* selection, int direction,
                                          const Workflow::OperationInformation& operation)
{
    return DataContext::OnOperation(selection, direction, operation);
}

void Specification2D::CreateSelectionSets(Workflow::SelectionContext* context, const BaseID& parentSet)
{
    if (context == nullptr)
        return;
    const Type::SelectionSet parent(parentSet.GetName(), parentSet.GetSourceFile(), parentSet.GetLine());
    context->CreateSelectionSet(SelectionSet_Specification2D::Configuration(), true, parent, -1, true, true)
        .IsTrue();
    Configuration2D::CreateSelectionSets(context, SelectionSet_Specification2D::Configuration());
}

void Specification2D::CreateConnectionPoints(Workflow::DataContext* context)
{
    if (context == nullptr)
        return;
    context->CreateConnectionPoint(Datum_Specification2D::Configuration()).IsTrue();
    Configuration2D::CreateConnectionPoints(context);
}

// ---- the stored form ----

bool Specification2D::Read(Tools::IFile& file)
{
    RemoveAllConfigurations();
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    int32_t count = 0;
    ok = ok && file.ReadInt(count);
    // The count is held against the bytes left before anything is made.
    if (!FitsInStream(file, count, Configuration2D::kMinimumStoredSize)) {
        count = 0;
        ok = false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto configuration = std::make_unique<Configuration2D>();
        ok = ok && configuration->Read(file);
        if (configuration->GetID() < INT32_MAX)
            m_nextID = std::max(m_nextID, configuration->GetID() + 1);
        Adopt(std::move(configuration));
    }
    ok = ok && ReadAttributes(file);
    m_changed = false;
    return ok;
}

bool Specification2D::Write(Tools::IFile& file)
{
    file.BeginObject("Specification2D", nullptr);
    bool ok = file.WriteInt(kVersion, "Specification2D::VERSION") &&
              file.WriteInt(GetNumberOfConfigurations(), "Number of Configurations");
    file.BeginLoop("Configurations", 0, nullptr);
    for (int32_t i = 0; i < GetNumberOfConfigurations(); ++i) {
        file.BeginLoopItem(i, nullptr);
        ok = ok && m_configurations[static_cast<size_t>(i)]->Write(file);
        file.EndLoopItem(0);
    }
    file.EndLoop(0);
    ok = ok && WriteAttributes(file);
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
