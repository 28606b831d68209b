#include "album/ModelErrors.h"
#include "album/PropertyList.h"

#include "TestSupport.h"

#include <QSignalSpy>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

PropertyPtr add(PropertyList& list, const QString& key, const QString& value = QString())
{
    PropertyPtr p = list.Add();
    p->setKey(key);
    p->setValue(value);
    return p;
}

QStringList keys(const PropertyList& list)
{
    QStringList k;
    for (const PropertyPtr& p : list)
        k << p->key();
    return k;
}

TEST(PropertyList, ValueAssignmentRaisesUpdateOncePerAssignment)
{
    PropertyList list;
    PropertyPtr p = add(list, "A", "x");
    QSignalSpy spy(&list, &PropertyList::Update);
    p->setValue("x"); // unchanged value: still one Update
    EXPECT_EQ(spy.count(), 1);

    Property loose;
    loose.setValue("y"); // no parent: nothing to raise, no crash
    list.Remove("A");
    p->setValue("z");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(p->Parent(), nullptr);
}

// The clone is deep: same order and fields, other objects, and an Update only on the clone.
TEST(PropertyList, CloneIsIndependent)
{
    PropertyList source;
    add(source, "A", "1")->setCaption("caption A");
    add(source, "B", "2")->setVisible(false);
    add(source, "C", "3")->setLength(20);
    const PropertyListPtr copy = source.Clone();
    ASSERT_EQ(keys(*copy), keys(source));
    for (int i = 0; i < source.count(); ++i) {
        EXPECT_NE(copy->items().at(i).get(), source.items().at(i).get());
        EXPECT_EQ(copy->items().at(i)->Parent(), copy.get());
    }
    EXPECT_EQ(copy->Item("A")->Caption(), "caption A");
    EXPECT_FALSE(copy->Item("B")->Visible());
    EXPECT_EQ(copy->Item("C")->length(), 20);

    QSignalSpy sourceSpy(&source, &PropertyList::Update);
    QSignalSpy copySpy(copy.get(), &PropertyList::Update);
    copy->Item("A")->setValue("changed");
    EXPECT_EQ(source.Item("A")->text(), "1");
    EXPECT_EQ(sourceSpy.count(), 0);
    EXPECT_EQ(copySpy.count(), 1);
}

// Clones share their item's definition and hold only their own values: a change of a value or of any field of the
// definition, on a clone or on the template, reaches no other list. Each case changes one field on one list.
TEST(PropertyList, ClonesShareDefinitionsButNoChangeReachesAnotherList)
{
    struct Case {
        const char* name;
        bool onTemplate; // the change is made on the template, else on the first clone
        std::function<void(Property&)> change;
        std::function<bool(const Property&)> changed;
    };
    const Case cases[] = {
        {"value", false, [](Property& p) { p.setValue("new"); }, [](const Property& p) { return p.text() == "new"; }},
        {"caption", false, [](Property& p) { p.setCaption("C"); }, [](const Property& p) { return p.Caption() == "C"; }},
        {"choices", false, [](Property& p) { p.setSelectItems("a;b"); },
         [](const Property& p) { return p.SelectItems() == "a;b"; }},
        {"length", false, [](Property& p) { p.setLength(7); }, [](const Property& p) { return p.length() == 7; }},
        {"visible", false, [](Property& p) { p.setVisible(false); }, [](const Property& p) { return !p.Visible(); }},
        {"key", false, [](Property& p) { p.setKey("Z"); }, [](const Property& p) { return p.key() == "Z"; }},
        {"template value", true, [](Property& p) { p.setValue("new"); },
         [](const Property& p) { return p.text() == "new"; }},
        {"template kind", true, [](Property& p) { p.setPropertyType("Date"); },
         [](const Property& p) { return p.PropertyType() == "Date"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyList model;
        add(model, "A", "1")->setCaption("caption A");
        add(model, "B", "2");
        std::vector<PropertyListPtr> clones = {model.Clone(), model.Clone(), model.Clone()};
        for (const PropertyListPtr& clone : clones) {
            for (int i = 0; i < model.count(); ++i)
                EXPECT_TRUE(clone->items().at(i)->sharesDefinitionWith(*model.items().at(i)));
        }
        Property& target = c.onTemplate ? *model.Item("A") : *clones[0]->Item("A");
        c.change(target);
        EXPECT_TRUE(c.changed(target));
        std::vector<const PropertyList*> others = {clones[1].get(), clones[2].get()};
        if (!c.onTemplate)
            others.push_back(&model);
        for (const PropertyList* other : others) {
            const PropertyPtr a = other->items().at(0);
            EXPECT_FALSE(c.changed(*a));
            EXPECT_EQ(a->key(), "A");
            EXPECT_EQ(a->Caption(), "caption A");
            EXPECT_EQ(a->text(), "1");
        }
        // The unchanged item is still shared by all.
        EXPECT_TRUE(clones[0]->Item("B")->sharesDefinitionWith(*model.Item("B")));
    }
}

// The properties of a clone outlive the list they were cloned from and, taken out of it, the clone itself.
TEST(PropertyList, ClonedPropertiesOutliveTheirLists)
{
    auto model = std::make_shared<PropertyList>();
    add(*model, "A", "1")->setCaption("caption A");
    add(*model, "B", "2");
    PropertyListPtr clone = model->Clone();
    model.reset();
    EXPECT_EQ(clone->Item("A")->Caption(), "caption A");
    const PropertyPtr a = clone->Item("A");
    const PropertyPtr b = clone->Item("B");
    clone->Remove("B");
    clone.reset();
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->text(), "1");
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->text(), "2");
    b->setValue("3"); // no list to tell, no crash
    EXPECT_EQ(b->key(), "B");
}

// A list made from a layout and its values answers from the values until a caller asks for a Property, then holds
// properties with exactly those values (null, null text, empty text, text, a number) and the layout's definitions.
TEST(PropertyList, ListMadeFromValuesHoldsExactlyThoseValues)
{
    auto layout = std::make_shared<PropertyList>();
    const char* names[] = {"Null", "NullText", "Empty", "Text", "Number", "Short"};
    for (const char* k : names)
        add(*layout, k, "template")->setCaption(QStringLiteral("caption ") + QLatin1String(k));
    const QList<QVariant> values = {QVariant(), QVariant(QString()), QVariant(QString(QLatin1String(""))),
                                    QVariant(QStringLiteral("値")), QVariant(42)}; // one short: "Short" is null
    const PropertyListPtr list = PropertyList::WithValues(layout, values);
    auto same = [](const QVariant& a, const QVariant& b) {
        return a.isValid() == b.isValid() && a.metaType() == b.metaType() && a == b
            && a.toString().isNull() == b.toString().isNull();
    };
    auto expected = [&](int i) { return values.value(i); };

    ASSERT_TRUE(list->IsCompact());
    EXPECT_EQ(list->count(), 6);
    EXPECT_TRUE(list->IsExists("Number"));
    EXPECT_FALSE(list->IsExists("missing"));
    EXPECT_EQ(list->IsExistsCaption("caption Text"), "Text");
    EXPECT_EQ(list->GetIndex(layout->Item("Number")), 5);
    EXPECT_EQ(list->TextOf("Text"), "値");
    EXPECT_EQ(list->Item("missing"), nullptr);
    list->Remove("missing");
    const PropertyListPtr copy = list->Clone();
    EXPECT_TRUE(copy->IsCompact());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        QVariant v;
        ASSERT_TRUE(list->ValueOf(names[i], v));
        EXPECT_TRUE(same(v, expected(i)));
        ASSERT_TRUE(copy->ValueOf(names[i], v));
        EXPECT_TRUE(same(v, expected(i)));
    }
    QVariant none;
    EXPECT_FALSE(list->ValueOf("missing", none));
    EXPECT_TRUE(list->IsCompact()) << "reads without a Property made the properties";

    int hooked = 0;
    list->setAssignHook([](void* context) { ++*static_cast<int*>(context); }, &hooked);
    QSignalSpy spy(list.get(), &PropertyList::Update);
    ASSERT_EQ(list->items().size(), 6);
    EXPECT_FALSE(list->IsCompact());
    EXPECT_EQ(spy.count(), 0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        const PropertyPtr p = list->items().at(i);
        EXPECT_EQ(p->key(), QLatin1String(names[i]));
        EXPECT_EQ(p->Parent(), list.get());
        EXPECT_TRUE(p->sharesDefinitionWith(*layout->items().at(i)));
        EXPECT_TRUE(same(p->value(), expected(i)));
    }
    list->Item("Text")->setValue("changed");
    list->Item("Text")->setCaption("own caption");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(hooked, 1);
    // Neither the copy (still compact) nor the layout saw the change.
    EXPECT_TRUE(copy->IsCompact());
    EXPECT_EQ(copy->TextOf("Text"), "値");
    EXPECT_EQ(copy->Item("Text")->Caption(), "caption Text");
    EXPECT_EQ(layout->Item("Text")->text(), "template");
    EXPECT_EQ(layout->Item("Text")->Caption(), "caption Text");
    // A list taken apart by Add and Remove keeps its values.
    copy->Remove("Null");
    copy->Add()->setKey("Added");
    EXPECT_EQ(keys(*copy), QStringList({"NullText", "Empty", "Text", "Number", "Short", "Added"}));
    EXPECT_TRUE(same(copy->Item("Number")->value(), QVariant(42)));
}

// Lists made from one layout with a key held twice find the first, as any list does.
TEST(PropertyList, ListMadeFromValuesFindsTheFirstOfTwinKeys)
{
    auto layout = std::make_shared<PropertyList>();
    add(*layout, "A");
    add(*layout, "B");
    add(*layout, "A");
    const PropertyListPtr list = PropertyList::WithValues(layout, {"first", "b", "second"});
    EXPECT_EQ(list->TextOf("A"), "first");
    EXPECT_EQ(list->Item("A")->text(), "first");
    EXPECT_EQ(list->items().at(2)->text(), "second");
}

TEST(PropertyList, DuplicateKeysFindTheFirst)
{
    PropertyList list;
    add(list, "A", "first")->setCaption("same");
    add(list, "B")->setCaption("same");
    add(list, "A", "second");
    EXPECT_EQ(list.IsExistsCaption("same"), "A");
    EXPECT_EQ(list.IsExistsCaption("none"), "");
    list.Remove("A");
    EXPECT_EQ(list.Item("A")->text(), "second");
    EXPECT_EQ(list.GetIndex(list.Item("A")), 2);
    EXPECT_EQ(list.Item("missing"), nullptr);
}

TEST(PropertyList, AddAfterInsertsBehindTheReference)
{
    PropertyList list;
    add(list, "A");
    PropertyPtr last = add(list, "B");
    list.AddAfter(list.Item("A"))->setKey("A2");
    list.AddAfter(last)->setKey("B2");
    EXPECT_EQ(keys(list), QStringList({"A", "A2", "B", "B2"}));

    PropertyList other;
    PropertyPtr stranger = add(other, "X");
    EXPECT_THROW(list.AddAfter(stranger), InvalidArgumentError);
    EXPECT_THROW(list.AddAfter(nullptr), InvalidArgumentError);
    EXPECT_EQ(list.count(), 4);
}

struct MultiCase {
    const char* key;
    const char* found; // "" = none
};

class SearchMulti : public ::testing::TestWithParam<MultiCase> {};

// With the copies 001 and 003 in the list.
TEST_P(SearchMulti, FindsTheHighestLowerCopy)
{
    PropertyList list;
    add(list, "写真タイトル001");
    add(list, "写真タイトル003");
    Property probe;
    auto p = std::make_shared<Property>();
    p->setKey(QString::fromUtf8(GetParam().key));
    const PropertyPtr r = list.SearchMulti(p);
    EXPECT_EQ(r ? r->key() : QString(), QString::fromUtf8(GetParam().found));
}

INSTANTIATE_TEST_SUITE_P(Copies, SearchMulti,
    ::testing::Values(MultiCase{"写真タイトル004", "写真タイトル003"}, MultiCase{"写真タイトル003", "写真タイトル001"},
                      MultiCase{"写真タイトル002", "写真タイトル001"}, MultiCase{"写真タイトル001", ""},
                      MultiCase{"写真タイトル000", ""}));

TEST(PropertyList, SearchMultiRejectsKeysWithoutThreeDigits)
{
    PropertyList list;
    for (const char* k : {"ab", "abc", "ab1x"}) {
        auto p = std::make_shared<Property>();
        p->setKey(k);
        EXPECT_THROW(list.SearchMulti(p), AppError) << k;
    }
}

} // namespace
