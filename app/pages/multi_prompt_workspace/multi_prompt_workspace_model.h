#pragma once

#include "custom_code/actions/stores/projects_store.h"
#include "backend/api_requests/api_manager.h"
#include "backend/custom_cloud_functions/cloud_function_call_responses.h"
#include "tessel/tessel_model.h"
#include "tessel/util/uploaded_file.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <optional>

// The state of one workspace screen: the send's progress, the pending attachments, the
// projects panel's list and the outputs of the first-frame load and the send.
class MultiPromptWorkspaceModel : public TesselModel
{
public:
    QString sendStatus = QStringLiteral("idle");
    QList<TsUploadedFile> uploadedFilePath;
    QString mediaPaths;
    QString promptText;
    bool sidebarExpanded = false;
    QList<ProjectSummary> workspaceProjects;
    std::optional<QList<ProjectSummary>> initialProjects;
    std::optional<ApiCallResponse> modelsApiResult;
    std::optional<QList<ProjectSummary>> sheetProjects;
    bool switchValue = false;
    QList<TsUploadedFile> uploadedLocalFiles;
    // The prompt field; null once the screen is gone.
    QPointer<QTextEdit> textController;

    GetMyCompanyVaultCloudFunctionCallResponse companyVaultResult;
    MintProvisionedKeyCloudFunctionCallResponse mintKeyResult;
    GetDecryptedSessionKeyCloudFunctionCallResponse sessionKeyResult;
    QList<ProjectSummary> reloadedProjects;
    QString savedMediaPaths;
    QList<qint64> lastInsertRows;

    // Removes the first attachment equal to `file`.
    void removeFromUploadedFilePath(const TsUploadedFile &file)
    {
        uploadedFilePath.removeOne(file);
    }
};
