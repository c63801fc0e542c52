/*
 * Stores a tree whose nodes are looked up by integer identifier. A map owns the nodes below the
 * root, while the child lists hold plain pointers to them and fix the sibling order, so removing a
 * node has to clear both. Reads and edits share one lookup, in which identifier 0 is the root.
 * Insert takes either an automatic number or a chosen identifier, and a child with a chosen
 * identifier may arrive before its parent.
 */
#pragma once

#include "Tools/ITree.h"

#include <algorithm>
#include <map>
#include <memory>

namespace Tessarin::Tools {

// The one implementation of ITree. It has no lock of its own: callers serialise their use.
template <typename T>
class Tree : public ITree<T> {
public:
    struct Node {
        int32_t id = 0;
        int32_t parent = 0;
        T value{};
        std::vector<Node*> children;
    };

    Tree() { InitializeRoot(); }
    Tree(const Tree& other) : Tree() { *this = other; }
    ~Tree() override { Clear(); }

    ITree<T>& operator=(const ITree<T>& other) override { return ITree<T>::operator=(other); }
    // Declared because the compiler's own copy assignment would be deleted: the map holds
    // unique_ptr values.
    virtual Tree& operator=(const Tree& other)
    {
        ITree<T>::operator=(other);
        return *this;
    }

    std::vector<int32_t> GetChildren(int32_t id) const override
    {
        std::vector<int32_t> ids;
        if (const Node* node = Find(id))
            for (const Node* child : node->children)
                ids.push_back(child->id);
        return ids;
    }

    // Gives 0 for a child of the root, for the root itself and for an unknown identifier alike, so
    // the result can't show that a node exists.
    int32_t GetParent(int32_t id) const override
    {
        const Node* node = Find(id);
        return node ? node->parent : 0;
    }

    int32_t Insert(int32_t parent, const T& value, int32_t position, int32_t id) override
    {
        Node* parentNode = Find(parent);
        if (!parentNode) {
            if (id == -1)
                return -1;
            // The parent is made now, with a default value and -1 as its own parent. When its
            // identifier is inserted later, the lookup below finds this node, which keeps the
            // children already hung on it.
            parentNode = MakeNode(parent);
            parentNode->parent = -1;
        }
        Node* node = id == -1 ? nullptr : Find(id);
        if (!node)
            node = MakeNode(id == -1 ? m_nextID : id);
        node->parent = parent;
        node->value = value;
        auto& list = parentNode->children;
        // With three children, position 1 inserts before the second, while -1 or 3 appends.
        if (position >= 0 && position < static_cast<int32_t>(list.size()))
            list.insert(list.begin() + position, node);
        else
            list.push_back(node);
        return node->id;
    }

    bool Get(int32_t id, T& value) const override
    {
        const Node* node = Find(id);
        if (!node)
            return false;
        value = node->value;
        return true;
    }

    bool Set(int32_t id, const T& value) override
    {
        Node* node = Find(id);
        if (!node)
            return false;
        node->value = value;
        return true;
    }

    bool Remove(int32_t id) override
    {
        if (id == this->GetRootID()) {
            Clear();
            return true;
        }
        // An unknown identifier yields parent 0, so the search runs over the root's children,
        // finds nothing and returns false.
        Node* parentNode = Find(GetParent(id));
        if (!parentNode)
            return false;
        auto& list = parentNode->children;
        auto found = std::find_if(list.begin(), list.end(), [id](const Node* child) { return child->id == id; });
        if (found == list.end())
            return false;
        Node* node = *found;
        list.erase(found);
        DeleteBelow(*node);
        // This destroys the node, so it comes after its list entry and the nodes below it are
        // gone.
        m_nodes.erase(id);
        return true;
    }

    bool RemoveChildren(int32_t id) override
    {
        Node* node = Find(id);
        if (!node)
            return false;
        DeleteBelow(*node);
        return true;
    }

    TreeNodeRecord GetNodeRecord(int32_t, int32_t) const override { return {}; }

    // The root counts as an entry of the identifier map.
    int32_t GetCount() const override { return static_cast<int32_t>(m_nodes.size()) + 1; }

    // The root keeps its value.
    void Clear() override
    {
        DeleteBelow(m_root);
        m_nodes.clear();
        InitializeRoot();
    }

    // The constructor and destructor run this version even when a derived class overrides it.
    virtual void InitializeRoot() { m_nextID = 1; }

private:
    Node* Find(int32_t id) const
    {
        if (id == 0)
            return const_cast<Node*>(&m_root);
        auto found = m_nodes.find(id);
        return found == m_nodes.end() ? nullptr : found->second.get();
    }

    Node* MakeNode(int32_t id)
    {
        auto node = std::make_unique<Node>();
        node->id = id;
        // With the counter at 1, inserting identifier 7 moves it to 8, so automatic numbers stay
        // clear of chosen ones.
        if (id >= m_nextID)
            m_nextID = id + 1;
        Node* made = node.get();
        m_nodes[id] = std::move(node);
        return made;
    }

    void DeleteBelow(Node& node)
    {
        std::vector<Node*> children;
        children.swap(node.children);
        for (Node* child : children) {
            int32_t childID = child->id;
            DeleteBelow(*child);
            if (childID != 0)
                m_nodes.erase(childID);
        }
    }

    Node m_root;
    // The identifier map: every node but the root, which is a member and answers to identifier 0.
    std::map<int32_t, std::unique_ptr<Node>> m_nodes;
    int32_t m_nextID = 1;
};

}  // namespace Tessarin::Tools
