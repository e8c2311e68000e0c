// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSource.h"

#include "RecordStore.h"

namespace kv3 {

StoreResult<std::unique_ptr<RecordSource>> openRecordFile(const QString& path)
{
    auto store = RecordStore::open(path, RecordStore::Access::Read);
    if (!store)
        return store.error();
    return std::unique_ptr<RecordSource>(std::move(store.value()));
}

} // namespace kv3
