#pragma once
// A map that enumerates its entries in the order their keys were first added;
// setting the value of a held key keeps its place. The storages keep their
// records in it, so lists and ties follow the server's order. Main thread only.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;  // the key of an entry must not be changed

    V* Find(const K& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool Contains(const K& key) const { return m_index.count(key) > 0; }

    // Appends a new key; false (and nothing changes) when the key is held.
    bool Add(const K& key, V value) {
        if (Contains(key)) return false;
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
        return true;
    }
    // Replaces the value of a held key in its place, or appends a new key.
    void Set(const K& key, V value) {
        if (V* held = Find(key)) {
            *held = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    // The entries for which keep(entry) holds, in order; a view read when
    // enumerated. (std::views::filter does not build with clang 14.)
    template <class Pred>
    class Filtered {
    public:
        class iterator {
        public:
            using Inner = typename std::vector<Entry>::const_iterator;
            iterator(Inner at, Inner end, const Pred* keep) : m_at(at), m_end(end), m_keep(keep) { Skip(); }
            const Entry& operator*() const { return *m_at; }
            const Entry* operator->() const { return &*m_at; }
            iterator& operator++() {
                ++m_at;
                Skip();
                return *this;
            }
            bool operator==(const iterator& o) const { return m_at == o.m_at; }

        private:
            void Skip() {
                while (m_at != m_end && !(*m_keep)(*m_at)) ++m_at;
            }
            Inner m_at, m_end;
            const Pred* m_keep;
        };

        Filtered(const OrderedMap& map, Pred keep) : m_map(&map), m_keep(std::move(keep)) {}
        iterator begin() const { return iterator(m_map->m_entries.begin(), m_map->m_entries.end(), &m_keep); }
        iterator end() const { return iterator(m_map->m_entries.end(), m_map->m_entries.end(), &m_keep); }

    private:
        const OrderedMap* m_map;
        Pred m_keep;
    };
    template <class Pred>
    Filtered<Pred> Where(Pred keep) const {
        return Filtered<Pred>(*this, std::move(keep));
    }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<K, std::size_t> m_index;
};
