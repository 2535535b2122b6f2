#pragma once

#include <QJsonValue>

// What a screen keeps of a callable it calls itself: whether the call returned (false
// after a functions error) and the data the function returned (null after a failure).
struct CloudFunctionCallResponse
{
    bool succeeded = false;
    QJsonValue resultData;
};

// Read: "$.encryptedVault".
struct GetMyCompanyVaultCloudFunctionCallResponse : CloudFunctionCallResponse {};
// Read: "$.accountType" and "$.companyId".
struct ResolveAccountTypeCloudFunctionCallResponse : CloudFunctionCallResponse {};
// Read: "$.apiKey".
struct GetDecryptedSessionKeyCloudFunctionCallResponse : CloudFunctionCallResponse {};
// Read: succeeded.
struct MintProvisionedKeyCloudFunctionCallResponse : CloudFunctionCallResponse {};
