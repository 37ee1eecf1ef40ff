// A hit list in tests, freed with its records.
#pragma once

#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/Memory.h"

#include <vector>

// A hit list freed with its records.
class HitList {
public:
    HitList() : list_(geo_list_new()) {}
    ~HitList() { geo_list_delete_with(list_, geo_free_data); }
    HitList(const HitList&) = delete;
    HitList& operator=(const HitList&) = delete;

    geo_list* get() const { return list_; }
    std::vector<geo_hit> hits() const
    {
        std::vector<geo_hit> out;
        for (geo_list_node* n = geo_list_first(list_); n; n = geo_node_next(n))
            out.push_back(*static_cast<geo_hit*>(geo_node_data(n)));
        return out;
    }

private:
    geo_list* list_;
};
