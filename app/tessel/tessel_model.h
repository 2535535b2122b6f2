#pragma once

#include "tessel/tessel_util.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The base of every page and component model: what must outlive one refresh of a view
// (text controllers, flags, action results, the models of child components).
//
// Who owns a model:
// - A page creates its model with createModel(this) (a std::unique_ptr), keeps it and
//   calls dispose() on it in its destructor.
// - A parent model makes the models of its child components in its initState with
//   createModel(context), keeps them as std::unique_ptr members and disposes them in its
//   own dispose().
// - The parent view hands such a model to the child component's constructor through
//   wrapWithModel(model, refreshRequest(this)); the child passes what it was given (or
//   nullptr) to createModel(this, provided), which gives a TesselModelRef: the handed-in
//   model, which the child leaves alone when it goes, or else a model of its own, which
//   the ref disposes and deletes with the child.
// The model keeps no pointer to its view.
class TesselModel : public QObject
{
public:
    TesselModel() = default;
    ~TesselModel() override = default;

    // True: the view using the model releases it; false: another owner does.
    bool disposeWithView = true;

    bool isInitialized() const { return m_initialized; }

    // Runs initState(context) the first time only; a model handed to several
    // successive components is initialised once.
    void _init(QWidget *context);

    // The owner's request to refresh itself, run by updatePage.
    TesselModel &setOnUpdate(std::function<void()> callback);

    // Runs the change, then the owner's update callback.
    void updatePage(const std::function<void()> &change = {});

    // dispose() only when disposeWithView is true.
    void maybeDispose();

    // Releases what initState and later code created, including owned child models.
    virtual void dispose() {}

protected:
    // Creates what the model owns. Runs at most once.
    virtual void initState(QWidget *context) { Q_UNUSED(context) }

private:
    bool m_initialized = false;
    std::function<void()> m_updateCallback;
};

// A component's hold on its model: either a model it owns (disposed with maybeDispose
// and deleted when the ref goes) or one its parent handed in (left alone; the pointer
// turns null should the owner delete the model first).
template<class T>
class TesselModelRef
{
public:
    TesselModelRef() = default;
    static TesselModelRef owning(std::unique_ptr<T> model)
    {
        TesselModelRef ref;
        ref.m_owned = std::move(model);
        return ref;
    }
    static TesselModelRef borrowing(T *model)
    {
        TesselModelRef ref;
        ref.m_borrowed = model;
        return ref;
    }
    TesselModelRef(TesselModelRef &&other) noexcept = default;
    TesselModelRef &operator=(TesselModelRef &&other) noexcept
    {
        if (this != &other) {
            release();
            m_owned = std::move(other.m_owned);
            m_borrowed = std::move(other.m_borrowed);
        }
        return *this;
    }
    TesselModelRef(const TesselModelRef &) = delete;
    TesselModelRef &operator=(const TesselModelRef &) = delete;
    ~TesselModelRef() { release(); }

    T *get() const { return m_owned ? m_owned.get() : m_borrowed.data(); }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool owns() const { return m_owned != nullptr; }

    // Lets go of the model: an owned one is disposed (maybeDispose) and deleted.
    void release()
    {
        if (m_owned) {
            m_owned->maybeDispose();
            m_owned.reset();
        }
        m_borrowed.clear();
    }

private:
    std::unique_ptr<T> m_owned;
    QPointer<T> m_borrowed;
};

template<class T>
using TesselModelBuilder = std::function<std::unique_ptr<T>()>;

// A new model from the builder (default: T's default constructor), initialised with
// the context. For pages and for child models made in a model's initState.
template<class T>
std::unique_ptr<T> createModel(QWidget *context, const TesselModelBuilder<T> &builder = {})
{
    std::unique_ptr<T> model = builder ? builder() : std::make_unique<T>();
    model->_init(context);
    return model;
}

// For components: the model the parent handed in (see wrapWithModel) or, when none was,
// a new one of the component's own. Either way it is initialised with the context
// (a handed-in model only the first time).
template<class T>
TesselModelRef<T> createModel(QWidget *context, T *provided, const TesselModelBuilder<T> &builder = {})
{
    if (provided) {
        provided->_init(context);
        return TesselModelRef<T>::borrowing(provided);
    }
    return TesselModelRef<T>::owning(createModel<T>(context, builder));
}

// Prepares a model the parent owns for handing to a child component: the child's
// updatePage runs updateCallback, and the child will not dispose it. Returns the model
// for the child's constructor.
template<class T>
T *wrapWithModel(T *model, std::function<void()> updateCallback)
{
    model->setOnUpdate(std::move(updateCallback));
    model->disposeWithView = false;
    return model;
}

// An update callback that refreshes the view (through safeSetState) while it lives.
template<class View>
std::function<void()> refreshRequest(View *view)
{
    return [v = QPointer<View>(view)] { safeSetState(v); };
}

// One model per item of a list whose items come and go. A list view asks for the model
// of every item it shows each time it refreshes; right after that refresh (at the next
// turn of the event loop) every model that was not asked for is released: maybeDispose,
// then deleted. A later getModel for that key makes a fresh one.
template<class T>
class TesselDynamicModels
{
public:
    explicit TesselDynamicModels(TesselModelBuilder<T> builder = {})
        : m_builder(std::move(builder))
    {
    }
    TesselDynamicModels(const TesselDynamicModels &) = delete;
    TesselDynamicModels &operator=(const TesselDynamicModels &) = delete;
    ~TesselDynamicModels() { dispose(); }

    // The model held for the key, or a new one; marks the key as shown in this refresh.
    T *getModel(const QString &key, qsizetype index)
    {
        Q_UNUSED(index)
        updateActiveKeys(key);
        auto it = m_models.find(key);
        if (it == m_models.end()) {
            it = m_models.emplace(key, m_builder ? m_builder() : std::make_unique<T>()).first;
            m_order.push_back(key);
        }
        return it->second.get();
    }

    // Disposes and deletes every held model (whatever their disposeWithView).
    void dispose()
    {
        m_pruneContext.reset(); // a pending prune has nothing left to do
        m_activeKeys.reset();
        for (const QString &key : m_order)
            m_models.at(key)->dispose();
        m_models.clear();
        m_order.clear();
    }

    qsizetype size() const { return qsizetype(m_models.size()); }
    bool contains(const QString &key) const { return m_models.count(key) != 0; }

private:
    void updateActiveKeys(const QString &key)
    {
        if (!m_activeKeys) {
            m_activeKeys.emplace();
            if (!m_pruneContext)
                m_pruneContext = std::make_unique<QObject>();
            QTimer::singleShot(0, m_pruneContext.get(), [this] { pruneAfterFrame(); });
        }
        m_activeKeys->insert(key);
    }

    void pruneAfterFrame()
    {
        const QSet<QString> active = m_activeKeys.value_or(QSet<QString>());
        m_activeKeys.reset();
        std::vector<QString> kept;
        std::vector<std::unique_ptr<T>> released;
        for (const QString &key : m_order) {
            if (active.contains(key)) {
                kept.push_back(key);
            } else {
                auto node = m_models.extract(key);
                released.push_back(std::move(node.mapped()));
            }
        }
        m_order = std::move(kept);
        for (auto &model : released)
            model->maybeDispose();
    }

    TesselModelBuilder<T> m_builder;
    std::vector<QString> m_order; // keys in insertion order
    std::unordered_map<QString, std::unique_ptr<T>> m_models;
    std::optional<QSet<QString>> m_activeKeys; // keys asked for in the current refresh
    std::unique_ptr<QObject> m_pruneContext;   // cancels a pending prune when the holder goes
};
