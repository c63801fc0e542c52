/*
 * Holds requested menus until ShowAll takes the whole batch and shows it.
 */
#include "MainWindow/ViewSupport.h"

#include "Tools/MutexLock.h"
#include "UI/IWindow.h"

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
        // With the mutex released before PopupMenu, a Push made while a menu is open is not
        // blocked and waits for the next ShowAll.
        pending.swap(m_entries);
    }
    for (const QueuedMenu& entry : pending) {
        window.PopupMenu(entry.menu, entry.position);
        window.RequestRedraw(nullptr);
    }
}
