#pragma once
// An index-data check on a small album: a works definition written by the test ("Yoryo", with its Tab and the item
// definitions of Detail), a rule file in "Def" named by the standard definition's Check element, and the album's
// index data. The photo checks are switched off, so the rows are the index check's.
#include "CheckFixture.h"

#include "common/XmlDocument.h"

namespace indexfixture {

// One item definition of the works definition.
struct DefItem {
    QString komoku;
    QString format;
    int length = 0;
    int condition = 0;
};

using DefGroup = QPair<QString, QList<DefItem>>;

inline QString defItemXml(const DefItem& d, const QString& indent)
{
    return indent
        + QStringLiteral("<Item komoku=\"%1\" length=\"%2\" format=\"%3\" condition=\"%4\"/>\r\n")
              .arg(checkfixture::escapeAttribute(d.komoku), QString::number(d.length),
                   checkfixture::escapeAttribute(d.format), QString::number(d.condition));
}

// An index item element.
inline QString prop(const QString& name, const QString& value, const QString& js = QString())
{
    return QStringLiteral("<Property komoku=\"%1\" Value=\"%2\"%3/>")
        .arg(checkfixture::escapeAttribute(name), checkfixture::escapeAttribute(value),
             js.isEmpty() ? QString() : QStringLiteral(" JS=\"") + js + QLatin1Char('"'));
}

// An index group element.
inline QString group(const QString& name, const QStringList& items)
{
    return QStringLiteral("<s-category name=\"") + name + QStringLiteral("\">") + items.join(QString())
        + QStringLiteral("</s-category>");
}

class IndexFixture : public checkfixture::CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
        writeWorks({}, {});
        writeRules(QString());
        makeAlbum();
    }

    // The works definition: the top-level items in one section, each group in a section of its own, and the works
    // type `fType` in its Tab ("" for no Tab).
    void writeWorks(const QList<DefItem>& top, const QList<DefGroup>& groups,
                    const QString& fType = QStringLiteral("1"), const QString& extra = QString())
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>\r\n");
        if (!fType.isEmpty())
            text += QStringLiteral("\t<Tab><Sheet Name=\"photo\" FType=\"9\"/><Sheet Name=\"KOJI\" FType=\"") + fType
                + QStringLiteral("\"/></Tab>\r\n");
        text += QStringLiteral("\t<Detail>\r\n\t\t<Frame>\r\n\t\t\t<Section name=\"items\">\r\n");
        for (const DefItem& d : top)
            text += defItemXml(d, QStringLiteral("\t\t\t\t"));
        text += QStringLiteral("\t\t\t</Section>\r\n");
        for (const DefGroup& g : groups) {
            text += QStringLiteral("\t\t\t<Section name=\"s\">\r\n\t\t\t\t<Group name=\"") + g.first
                + QStringLiteral("\">\r\n");
            for (const DefItem& d : g.second)
                text += defItemXml(d, QStringLiteral("\t\t\t\t\t"));
            text += QStringLiteral("\t\t\t\t</Group>\r\n\t\t\t</Section>\r\n");
        }
        text += QStringLiteral("\t\t</Frame>\r\n\t</Detail>\r\n") + extra + QStringLiteral("</Yoryo>\r\n");
        testsupport::writeCp932(programFolder + QStringLiteral("/Yoryo/") + workStandard, text);
    }
    // The rule file "RULES.xml": `inner` inside its INDEX element.
    void writeRules(const QString& inner, const QString& jname = QStringLiteral("工事管理"))
    {
        testsupport::writeCp932(programFolder + QStringLiteral("/Def/RULES.xml"),
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<CheckRule><INDEX "
                                               "jname=\"")
                                    + jname + QStringLiteral("\">") + inner
                                    + QStringLiteral("</INDEX></CheckRule>\r\n"));
    }
    // Rules inside one group of the rule file (the layout of every works type but 3, 6 and 7).
    void writeGroupedRules(const QString& rules)
    {
        writeRules(QStringLiteral("<工事件名等>") + rules + QStringLiteral("</工事件名等>"));
    }
    // The album's index data.
    void setIndex(const QStringList& elements)
    {
        indexDocument =
            XmlDocument::parseText(QStringLiteral("<Index>") + elements.join(QString()) + QStringLiteral("</Index>"));
        ASSERT_TRUE(indexDocument);
        album->setIndexData(indexDocument.documentElement());
    }
    // A prepared check whose standard definition names "RULES.xml" (or `definition` as a whole).
    DataCheck& prepareIndexCheck(const QString& definition = QString())
    {
        definitionDocument = XmlDocument::parseText(
            definition.isEmpty()
                ? QStringLiteral("<OrvaneMode><Kind>koji</Kind><Check XMLFile=\"RULES.xml\"/></OrvaneMode>")
                : definition);
        standardDefinition = definitionDocument.documentElement();
        DataCheck& c = makeCheck();
        c.options().photoData = false;
        return c;
    }
    // Prepares and runs the index check; the rows as "item|ordinal|message".
    QStringList runIndexCheck()
    {
        prepareIndexCheck().CheckAction();
        return indexRows();
    }
    QStringList indexRows() const
    {
        QStringList out;
        for (const CheckResultRow& row : check->results().rows())
            if (!row.isPhotoRow())
                out << row.cell(3) + QLatin1Char('|') + row.cell(4) + QLatin1Char('|') + row.cell(6);
        return out;
    }
    // The value of the first index item of that name.
    QString indexValue(const QString& name) const
    {
        const XmlNode node = indexDocument.documentElement().selectSingleNode(
            QStringLiteral("descendant::*[@komoku=$n]"), {{QStringLiteral("n"), name}});
        return node.attribute(QStringLiteral("Value"));
    }

    XmlDocument indexDocument;
    XmlDocument definitionDocument;
};

} // namespace indexfixture
