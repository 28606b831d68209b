#pragma once
// The files of one new photo while it is being taken in: each is written beside its target under the intake's
// staged name (album/IntakeLeftovers.h) and takes its name only once the photo's rows are committed. What has not
// been kept when the object goes is removed again.
#include <QList>
#include <QString>

class StagedPhotoFiles {
public:
    StagedPhotoFiles() = default;
    ~StagedPhotoFiles() { removeAll(); }
    StagedPhotoFiles(const StagedPhotoFiles&) = delete;
    StagedPhotoFiles& operator=(const StagedPhotoFiles&) = delete;

    // The staged name of `target`: the intake's, which the open of an album sweeps after a kill.
    static QString stagedName(const QString& target);
    // Copies `source` to the staged name of `target` and gives that name; an AppError when it cannot.
    QString copy(const QString& source, const QString& target);
    // Records a file the caller writes at the staged name of `target`, and gives that name.
    QString reserve(const QString& target);
    // Renames every staged file over its target (an older file there is replaced); false when one could not be
    // (the others are placed all the same), failureMessage() then saying why.
    bool place();
    // Why the first file place() could not put at its target was not placed, naming that target; "" when none failed.
    QString failureMessage() const { return m_failure; }
    // Keeps the files placed: they belong to the album now. Files still staged are left to the next sweep.
    void keep() { m_files.clear(); }
    // Removes every file written: the placed ones at their targets, the others at their staged names.
    void removeAll();

private:
    struct File {
        QString staged;
        QString target;
        bool placed = false;
    };
    QList<File> m_files;
    QString m_failure;
};
