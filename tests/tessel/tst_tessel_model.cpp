#include "tessel/tessel_model.h"

#include <QTest>

namespace {

struct Counts
{
    int inits = 0;
    int disposals = 0;
};

class CountingModel : public TesselModel
{
public:
    explicit CountingModel(Counts *counts = nullptr)
        : counts(counts ? counts : &own)
    {
    }
    void dispose() override { ++counts->disposals; }
    Counts own;
    Counts *counts;

protected:
    void initState(QWidget *) override { ++counts->inits; }
};

// A component: uses the model handed in, or makes its own.
class ChildView : public QWidget
{
public:
    explicit ChildView(CountingModel *provided, QWidget *parent = nullptr)
        : QWidget(parent)
        , model(createModel<CountingModel>(this, provided))
    {
    }
    void refresh() { ++refreshes; }
    TesselModelRef<CountingModel> model;
    int refreshes = 0;
};

// A page owning a child model that it hands to its child component. The child model
// counts into childCounts, which outlives the page when a test hands its own in.
class PageModel : public TesselModel
{
public:
    std::unique_ptr<CountingModel> childModel;
    Counts *childCounts = nullptr;
    void dispose() override { childModel->dispose(); }

protected:
    void initState(QWidget *context) override
    {
        childModel = createModel<CountingModel>(context, [this] { return std::make_unique<CountingModel>(childCounts); });
    }
};

class PageView : public QWidget
{
public:
    explicit PageView(Counts *childCounts = nullptr)
        : model(createModel<PageModel>(this, [childCounts] {
            auto pageModel = std::make_unique<PageModel>();
            pageModel->childCounts = childCounts;
            return pageModel;
        }))
    {
    }
    ~PageView() override { model->dispose(); }
    void showChild()
    {
        delete child;
        child = new ChildView(wrapWithModel(model->childModel.get(), refreshRequest(this)), this);
    }
    void refresh() { ++refreshes; }
    std::unique_ptr<PageModel> model;
    ChildView *child = nullptr;
    int refreshes = 0;
};

} // namespace

class TestTesselModel : public QObject
{
    Q_OBJECT
private slots:
    void handedInModelIsInitialisedOnceAndLeftToItsOwner()
    {
        Counts counts;
        auto page = std::make_unique<PageView>(&counts);
        QCOMPARE(counts.inits, 1); // made in the page model's initState

        page->showChild();
        page->showChild(); // the component shown again with the same model
        QCOMPARE(counts.inits, 1);
        QVERIFY(!page->child->model.owns());
        QCOMPARE(page->child->model.get(), page->model->childModel.get());
        QCOMPARE(counts.disposals, 0); // the replaced component left it alone

        page.reset();
        QCOMPARE(counts.disposals, 1); // released by the page model's dispose
    }

    void componentWithoutAModelOwnsItsOwn()
    {
        auto child = std::make_unique<ChildView>(nullptr);
        QVERIFY(child->model.owns());
        QCOMPARE(child->model->counts->inits, 1);
        QPointer<CountingModel> model = child->model.get();
        Counts counts;
        model->counts = &counts;
        child.reset();
        QCOMPARE(counts.disposals, 1);
        QVERIFY(model.isNull());
    }

    void updatePageRefreshesTheOwnerOnly()
    {
        PageView page;
        page.showChild();
        int changes = 0;
        page.child->model->updatePage([&] { ++changes; });
        page.child->model->updatePage();
        QCOMPARE(changes, 1);
        QTRY_COMPARE(page.refreshes, 1); // two requests in one turn, one refresh
        QCOMPARE(page.child->refreshes, 0);

        page.child->refresh(); // a component's own refresh leaves the parent alone
        QCoreApplication::processEvents();
        QCOMPARE(page.refreshes, 1);
    }

    void dynamicModelsKeepShownItemsAndReleaseTheRest()
    {
        QMap<QString, Counts> counts;
        TesselDynamicModels<CountingModel> models;
        auto buildList = [&](const QStringList &keys) {
            QMap<QString, CountingModel *> shown;
            for (qsizetype i = 0; i < keys.size(); ++i)
                shown.insert(keys[i], models.getModel(keys[i], i));
            return shown;
        };

        const auto first = buildList({"1", "2", "3"});
        QCOMPARE(models.getModel(QStringLiteral("2"), 1), first["2"]); // same key, same frame
        QCoreApplication::processEvents();
        QCOMPARE(models.size(), 3);

        QPointer<CountingModel> dropped = first["2"];
        first["2"]->counts = &counts["2"];
        first["1"]->counts = &counts["1"];
        first["3"]->disposeWithView = false; // handed to its card: pruned without dispose, still deleted
        QPointer<CountingModel> handedIn = first["3"];

        const auto second = buildList({"1"});
        QCOMPARE(second["1"], first["1"]);
        QVERIFY(dropped); // released only after the frame
        QCoreApplication::processEvents();
        QVERIFY(dropped.isNull());
        QVERIFY(handedIn.isNull());
        QCOMPARE(counts["2"].disposals, 1);
        QCOMPARE(counts["1"].disposals, 0);
        QCOMPARE(models.size(), 1);

        CountingModel *fresh = buildList({"1", "2"})["2"];
        QCOMPARE(fresh->counts->disposals, 0);
        QCOMPARE(models.size(), 2);

        fresh->disposeWithView = false;
        Counts freshCounts;
        fresh->counts = &freshCounts;
        models.dispose(); // disposes every held model, whatever its flag
        QCOMPARE(freshCounts.disposals, 1);
        QCOMPARE(counts["1"].disposals, 1);
        QCOMPARE(models.size(), 0);
        QCoreApplication::processEvents(); // the pending prune has nothing to do
    }

    void dynamicModelsGoneBeforeTheirPruneIsHarmless()
    {
        {
            TesselDynamicModels<CountingModel> models;
            models.getModel(QStringLiteral("a"), 0);
        }
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestTesselModel)
#include "tst_tessel_model.moc"
