// Two callables for the interoperability test: one answers with the data it was given
// and the caller's uid, one refuses with a coded error and a message.
const { onCall, HttpsError } = require("firebase-functions/v2/https");

exports.echo = onCall((request) => ({
  received: request.data,
  uid: request.auth ? request.auth.uid : null,
}));

exports.refuse = onCall(() => {
  throw new HttpsError("failed-precondition", "The plan is not active.", { reason: "inactive" });
});
