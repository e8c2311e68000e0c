#include "RecordSource.h"

#include "RecordStore.h"

#include <QDir>

namespace kv3 {

namespace {

class LocalRecords : public RecordSource
{
public:
    explicit LocalRecords(std::unique_ptr<RecordStore> store) : m_store(std::move(store)) {}

    QString description() const override { return QDir::toNativeSeparators(m_store->path()); }
    StoreResult<QList<TestRun>> findRuns(const RunFilter& filter, RunOrder order) override
    {
        return kv3::findRuns(*m_store, filter, order);
    }
    StoreResult<std::optional<TestRun>> loadRun(const QUuid& id) override
    {
        return kv3::loadRun(*m_store, id);
    }
    StoreStatus forEachRun(const RunFilter& filter, RunOrder order,
                           const std::function<bool(const TestRun&)>& visit) override
    {
        return kv3::forEachRun(*m_store, filter, order, visit);
    }
    StoreResult<QList<DayYield>> firstPassYield(const RunFilter& filter) override
    {
        return kv3::firstPassYield(*m_store, filter);
    }
    StoreResult<QList<StationYield>> yieldPerStation(const RunFilter& filter) override
    {
        return kv3::yieldPerStation(*m_store, filter);
    }
    StoreResult<QList<MeasurementFailures>> failingMeasurements(const RunFilter& filter) override
    {
        return kv3::failingMeasurements(*m_store, filter);
    }
    StoreResult<QList<ProfileYield>> yieldPerProfile(const RunFilter& filter) override
    {
        return kv3::yieldPerProfile(*m_store, filter);
    }
    StoreResult<QList<ReplyTimes>> replyTimes(const RunFilter& filter) override
    {
        return kv3::replyTimes(*m_store, filter);
    }
    StoreResult<QStringList> stations() override { return kv3::stations(*m_store); }

private:
    std::unique_ptr<RecordStore> m_store;
};

} // namespace

StoreResult<std::unique_ptr<RecordSource>> openRecordFile(const QString& path)
{
    auto store = RecordStore::open(path, RecordStore::Access::Read);
    if (!store)
        return store.error();
    return std::unique_ptr<RecordSource>(std::make_unique<LocalRecords>(std::move(store.value())));
}

} // namespace kv3
