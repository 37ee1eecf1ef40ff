// Plain records kept in lists: one allocation and append for every record type.
#pragma once

#include "geometry/kernel/List.h"
#include "geometry/kernel/Memory.h"

// Appends a new copy of the record (freed later with geo_free_data); null when out of memory.
template <class T> T* geo_list_append_record(geo_list* list, const T& value)
{
    auto* record = static_cast<T*>(geo_alloc(sizeof(T)));
    if (!record)
        return nullptr;
    *record = value;
    if (!geo_list_append(list, record)) {
        geo_free(record);
        return nullptr;
    }
    return record;
}
