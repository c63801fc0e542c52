#include "MainWindow/ViewSupport.h"

#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/OrbelleSourceIdentifiers.h"

#include "GL/ISliceAvatar3D.h"
#include "Medical/MedicalBehaviors.h"
#include "Tools/MutexLock.h"
#include "UI/IWindow.h"
#include "Workflow/IWorkflow.h"

void MenuQueue::Push(const Tessarin::Tools::Vector2D<int>& position, Tessarin::UI::Menu* menu, const char* lockName)
{
    Tessarin::Tools::MutexLock lock(&m_entries, lockName);
    m_entries.push_back(QueuedMenu{position, menu});
}

void MenuQueue::ShowAll(Tessarin::UI::IWindow& window, const char* lockName)
{
    std::vector<QueuedMenu> pending;
    {
        Tessarin::Tools::MutexLock lock(&m_entries, lockName);
        pending.swap(m_entries);
    }
    for (const QueuedMenu& entry : pending) {
        window.PopupMenu(entry.menu, entry.position);
        window.RequestRedraw(nullptr);
    }
}

void LayOutOverlayAreas(Tessarin::Pivra::Specification2D& layouts, const Tessarin::Tools::Box2D<int>& rectangle,
                        float fontScale, std::mutex& mutex,
                        std::initializer_list<std::pair<const char*, Tessarin::Tools::Box2D<float>*>> areas)
{
    Tessarin::Pivra::Configuration2D* configuration = layouts.FindConfiguration("Main3D");
    if (configuration == nullptr)
        return;
    configuration->Finalize();
    configuration->Layout(
        Tessarin::Tools::Box2D<float>(0, 0, float(rectangle.GetWidth()), float(rectangle.GetHeight())), fontScale);
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [name, area] : areas)
        if (const Tessarin::Pivra::Region2D* region = configuration->FindRegionByName(name))
            *area = region->GetTable().GetTableRectangle();
}

void ListenToSource(Tessarin::Workflow::DataContextListener& listener, OrbelleSource* source)
{
    listener.SetContext(source);
    if (source == nullptr)
        return;
    for (const Tessarin::Type::BaseID& id :
         {Datum_OrbelleSource::DataBounds(), Datum_OrbelleSource::Volume(), Datum_OrbelleSource::Surface()})
        listener.ListenTo(id, false, false).IsTrue();
}

Tessarin::GL::ISliceAvatar3D* FindSlicingBehavior(Tessarin::Workflow::IWorkflow* workflow)
{
    Tessarin::GL::ISliceAvatar3D* behavior = nullptr;
    if (workflow != nullptr)
        workflow->GetBehaviorAs(ClassID_MultiSlicingBehavior(), behavior);
    return behavior;
}
