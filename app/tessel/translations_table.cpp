/*
 * Holds the interface texts in English and Arabic and serves them as one hash keyed by short
 * identifiers. The texts are written as constant arrays, one for each screen, card, dialog or
 * sheet, plus one for the application's own messages and one for spare keys. On the first call of
 * kTranslationsMap() each array is copied into the hash by addGroup(), in the order of the calls,
 * and later calls return that same hash. A new array therefore has no effect until it gets its own
 * addGroup() call, and a key must be unique across all the arrays, not just within its own.
 */
#include "translations_table.h"

#include <QStringView>

namespace {

// One key with its English and Arabic texts. An empty text is shown as nothing.
struct Row
{
    // The views point into string literals, which live as long as the program, so a row owns no
    // memory. The u prefix is needed: QStringView reads UTF-16 and does not accept a plain char
    // literal. The key is the sole identity of a text; two rows may hold the same words under
    // different keys and be changed apart from each other.
    QStringView key;
    // Long texts are split into adjacent literals that the compiler joins without adding anything,
    // so the space between two words must stand inside one of the pieces, as in "with each "
    // followed by "prompt".
    QStringView en;
    // Written directly in Arabic script, so the file must keep an encoding that the compiler reads
    // correctly. The characters stand in reading order; an editor may show them, and the
    // punctuation around them, in another visual order.
    QStringView ar;
};

// The workspace screen.
const Row kWorkspace[] = {
    {u"13qypld3", u"Projects", u"المشاريع"},
    {u"jqlg651f", u"No Project", u"بدون مشروع"},
    {u"g5fuabww", u"+ Project", u"+ مشروع"},
    {u"hznt0l3c", u"orvane", u"orvane"},
    {u"tjwzo5op", u"Multi-Prompt Workspace", u"مساحة عمل متعددة الطلبات"},
    {u"bn8ijwle", u"English", u"English"},
    {u"t3po47i9", u"Arabic", u"عربي"},
    {u"2kcp8gac", u"New Session", u"جلسة جديدة"},
    {u"mq7lkbjl", u"Veilguard", u"Veilguard"},
    {u"n7ee9wsr", u"Document", u"مستند"},
    {u"ck3sla98", u"What are we working on?", u"على ماذا نعمل؟"},
};

// The chat-history screen.
const Row kChatHistory[] = {
    {u"0s936g53", u"orvane", u"orvane"},
    {u"5ndkqnc7", u"Chat History", u"سجل المحادثات"},
    {u"vcbl8vrr", u"orvane Workspace", u"مساحة عمل orvane"},
    {u"9qc8qob2", u"All Sessions", u"جميع الجلسات"},
    {u"mvqzd5ks", u"Starred", u"المميّزة بنجمة"},
};

// The profile (account settings) screen.
const Row kUserProfile[] = {
    {u"tv990n40", u"orvane", u"orvane"},
    {u"nx4z8yzz", u"WORKSPACE", u"مساحة العمل"},
    {u"45mlsmb1", u"Chat History", u"سجل المحادثات"},
    {u"ib8lpx2h", u"SYSTEM", u"النظام"},
    {u"yfxmfaei", u"Payment", u"الدفع"},
    {u"76v4xepl", u"Manage Key", u"إدارة المفتاح"},
    {u"o7i4na6z", u"Account Settings", u"إعدادات الحساب"},
    {u"d7sffgeg",
     u"Manage your profile, security, and AI provider integrations.",
     u"أدِر ملفك الشخصي وإعدادات الأمان وتكاملات مزوّدي الذكاء الاصطناعي."},
    {u"04m7p3oj", u"edit name...", u"تعديل الاسم..."},
    {u"b19ija15", u"Select...", u"اختر..."},
    {u"a6q415oq", u"Search...", u"بحث..."},
    {u"u29q29pw", u"Edit Profile", u"تعديل الملف الشخصي"},
    {u"p9ngoe7y", u"Save Profile", u"حفظ الملف الشخصي"},
    {u"h6568eq0", u"Cancel Edit", u"إلغاء التعديل"},
    {u"12uvcf1o", u"Current Balance", u"الرصيد الحالي"},
    {u"2426hbhy", u"Total Spent", u"إجمالي الإنفاق"},
    {u"bpoh3uyj", u"Account Type", u"نوع الحساب"},
    {u"r706bls2", u"Current Plan:", u"الخطة الحالية:"},
    {u"mch759mb", u"Seats:", u"المقاعد:"},
    {u"6inlwe6w", u"/", u"/"},
    {u"dilpen7h", u"Status:", u"الحالة:"},
    {u"4cv6uo23", u"Change Plan", u"تغيير الخطة"},
    {u"ob73961s", u"Revoke Member", u"إزالة عضو"},
    {u"dc7hf3p3", u"Cancel Plan", u"إلغاء الخطة"},
    {u"csbyjvce", u"Mask sensitive data before sending", u"إخفاء البيانات الحساسة قبل الإرسال"},
    {u"qplkzag1", u"Add a name or word to always mask...", u""},
    {u"g6rxdbo5", u"Add", u""},
    {u"t0dp5thb", u"Get To Know Me", u"تعرّف عليّ"},
    {u"ykpoiquo",
     u"Gives the AIs context about you and your projects — they read it with each "
     u"prompt and keep no memory of you between questions. Stored only on your device; "
     u"off means nothing is sent.",
     u"يمنح نماذج الذكاء الاصطناعي سياقًا عنك وعن مشاريعك — تقرؤه مع كل طلب ولا تحتفظ "
     u"بأي ذاكرة عنك بين سؤال وآخر. يُخزَّن على جهازك فقط؛ وعند إيقافه لا يُرسَل أي "
     u"شيء."},
    {u"f8fovkq1",
     u"Type here about yourself: your role, your tools, how you want the AIs to answer "
     u"you.",
     u"اكتب هنا عن نفسك: دورك، وأدواتك، وكيف تريد أن تجيبك نماذج الذكاء الاصطناعي."},
    {u"2je16an6", u"Edit", u"تعديل"},
    {u"q1wrz1vc", u"Save", u"حفظ"},
    {u"o9i5tgrh", u"Projects", u"المشاريع"},
    {u"jbf952u2",
     u"When you work inside a project, the AIs remember the important things — what "
     u"you’re building, the decisions you’ve made, the tools you’re using. Those facts "
     u"live here, and they’re sent along with every prompt so you never have to repeat "
     u"yourself. This is your memory, on your device: add to it, fix it, or delete it "
     u"anytime.",
     u"عندما تعمل داخل مشروع، تتذكر نماذج الذكاء الاصطناعي الأمور المهمة — ما تبنيه، "
     u"والقرارات التي اتخذتها، والأدوات التي تستخدمها. تُحفظ هذه الحقائق هنا، وتُرسَل "
     u"مع كل طلب حتى لا تضطر إلى تكرار كلامك أبدًا. هذه ذاكرتك، على جهازك: أضف إليها أو "
     u"صحّحها أو احذفها في أي وقت."},
    {u"4jcgrq4d", u"Add test Project", u"إضافة مشروع تجريبي"},
    {u"zy323wd9", u"Add Facts", u"إضافة حقائق"},
    {u"a26lqvpg", u"Rename Project", u"إعادة تسمية المشروع"},
    {u"0wtufgl0", u"Clear Facts", u"مسح الحقائق"},
    {u"jxmlah6g", u"Delete Project", u"حذف المشروع"},
    {u"w1htnisz", u"Close Key Management", u"إغلاق إدارة المفتاح"},
    {u"l302ajgf", u"OpenRouter Management key", u"مفتاح إدارة OpenRouter"},
    {u"0kwwr4fn",
     u"Create it at OpenRouter → Settings → Management Keys. One key powers all 16 AIs "
     u"for your whole team.",
     u"أنشئه في OpenRouter من Settings ثم Management Keys. مفتاح واحد يشغّل نماذج "
     u"الذكاء الاصطناعي الـ16 كلها لفريقك بأكمله."},
    {u"iyuqn484", u"Note: OpenRouter powers all 16 models.", u"ملاحظة: يشغّل OpenRouter النماذج الـ16 كلها."},
    {u"vup4ngwy", u"active", u"نشط"},
    {u"5kc9zu9y", u"OpenRouter Management Key", u"مفتاح إدارة OpenRouter"},
    {u"j6o5icqg", u"Log Out", u"تسجيل الخروج"},
    {u"c9i8jc58",
     u"ORVANE checks for a new version once a day. Use this button to check now.",
     u"يتحقق ORVANE من وجود إصدار جديد مرة واحدة يوميًا. استخدم هذا الزر للتحقق الآن."},
    {u"32zbsv7w", u"Check for updates", u"التحقق من التحديثات"},
    {u"4w5ec7r2", u"You still have", u"لا يزال لديك"},
    {u"1dzg96ex",
     u"in unused credits. Deleting your account forfeits them permanently.",
     u"من الرصيد غير المستخدم. حذف حسابك يُفقدك هذا الرصيد نهائيًا."},
    {u"svstggr5", u"I understand my remaining credits will be forfeited.", u"أفهم أن رصيدي المتبقي سيُفقد."},
    {u"ke9nm7xm", u"Delete Account", u"حذف الحساب"},
    {u"mqlhd7vp",
     u"Permanently remove your account and all associated data.",
     u"إزالة حسابك وجميع البيانات المرتبطة به نهائيًا."},
    {u"53y37svk", u"Delete Account", u"حذف الحساب"},
};

// The create-account screen.
const Row kCreateAccount[] = {
    {u"7nwhf1kk", u"orvane.app", u"orvane.app"},
    {u"vr0mjf7h", u"Create an account", u"إنشاء حساب"},
    {u"be8km6ji", u"Let's get started by filling out the form below.", u"لنبدأ بملء النموذج أدناه."},
    {u"kdrs6kdz", u"Full Name", u"الاسم الكامل"},
    {u"k0x9c5a4", u"Country...", u"الدولة..."},
    {u"m0psvg9h", u"Search...", u"بحث..."},
    {u"gps7ewtp", u"Email", u"البريد الإلكتروني"},
    {u"cjimg5hp", u"Password", u"كلمة المرور"},
    {u"1j9ox8wq", u"Confirm Password", u"تأكيد كلمة المرور"},
    {u"e56bqkdf", u"Create Account", u"إنشاء حساب"},
    {u"yjczd8sq", u"Already have an account? ", u"لديك حساب بالفعل؟ "},
    {u"ef9kuqiy", u"Sign In here", u"سجّل الدخول هنا"},
    {u"36stj3dr", u"Home", u"الرئيسية"},
};

// The log-in screen.
const Row kLogin[] = {
    {u"70qi3q8a", u"orvane.app", u"orvane.app"},
    {u"cj8unv7p", u"Login", u"تسجيل الدخول"},
    {u"p18i31ns", u"Let's get started by filling out the form below.", u"لنبدأ بملء النموذج أدناه."},
    {u"w8wuoe0z", u"Email", u"البريد الإلكتروني"},
    {u"0zygedmb", u"Password", u"كلمة المرور"},
    {u"3dvpvmr7", u"Login", u"تسجيل الدخول"},
    {u"fvnjupgi", u"Don't have an account? ", u"ليس لديك حساب؟ "},
    {u"h7m7sex2", u"Create account here", u"أنشئ حسابًا هنا"},
    {u"bd2vil7w", u"Forgot Password? ", u"نسيت كلمة المرور؟ "},
    {u"l20mju52", u"Reset It Now", u"أعد تعيينها الآن"},
    {u"444warpe", u"Home", u"الرئيسية"},
};

// The forgot-password screen.
const Row kForgotPassword[] = {
    {u"jvdijirr", u"orvane.app", u"orvane.app"},
    {u"osshmnh5", u"Forgot Password", u"نسيت كلمة المرور"},
    {u"48e71veu",
     u"Enter your email below in order be sent a reset password link.",
     u"أدخل بريدك الإلكتروني أدناه لنرسل إليك رابطًا لإعادة تعيين كلمة المرور."},
    {u"c6a55ul3", u"Your email address...", u"عنوان بريدك الإلكتروني..."},
    {u"49hhlgho", u"Send Reset Link", u"إرسال رابط إعادة التعيين"},
    {u"9a4cnnfb", u"Home", u"الرئيسية"},
};

// The credits and plans purchase screen.
const Row kPayment[] = {
    {u"khne0l5n", u"orvane", u"orvane"},
    {u"lb6hzyaw", u"orvane Workspace", u"مساحة عمل orvane"},
    {u"jhva49k5", u"Pay As You Use - Buy Credits", u"ادفع حسب الاستخدام - شراء رصيد"},
    {u"yfxg613i",
     u"- Pay-as-you-go credit access. \n- No monthly fees. Credits apply directly to "
     u"your dynamic token usage with full Veilguard™ security.",
     u"- رصيد بنظام الدفع حسب الاستخدام. \n- بلا رسوم شهرية. يُخصم الرصيد مباشرةً حسب "
     u"استهلاكك الفعلي من الرموز مع حماية Veilguard™ الكاملة."},
    {u"s9oo4wyq", u"Enter custom amount (Min $20)", u"أدخل مبلغًا مخصصًا (الحد الأدنى $20)"},
    {u"yww66vfu", u"Select Package", u"اختر الباقة"},
    {u"85ebg96s", u"Package Credit", u"رصيد الباقة"},
    {u"78ovdp54", u"Service Fee", u"رسوم الخدمة"},
    {u"x1w5rqlp", u"Total to Pay", u"الإجمالي المستحق"},
    {u"wb9ghutb", u"checkout", u"الدفع"},
    {u"9f0nb3bq",
     u"Corporate Plans - Subscribe And Bring Your Own Key",
     u"خطط الشركات - اشترك واستخدم مفتاحك الخاص"},
};

// The five-step corporate onboarding screen.
const Row kCorporateOnboarding[] = {
    {u"l93xkz3n", u"Plan", u"الخطة"},
    {u"o98srvyf", u"Company", u"الشركة"},
    {u"m81izrc9", u"Payment", u"الدفع"},
    {u"ilngdu34", u"Key", u"المفتاح"},
    {u"0hvmr43i", u"Ready", u"جاهز"},
    {u"cx8bpco8", u"SELECTED PLAN", u"الخطة المختارة"},
    {u"k0e5sd5d", u"Monthly", u"شهري"},
    {u"tbnrq7iy", u"Annual", u"سنوي"},
    {u"n4p4h494", u"1 month free", u"شهر مجاني"},
    {u"5l8403i1", u"All 16 AIs", u"نماذج الذكاء الاصطناعي الـ16 كلها"},
    {u"khqyfz85", u"BYOK Enabled", u"مفتاحك الخاص (BYOK) مفعّل"},
    {u"be7ar0yh", u"Local history saved", u"السجل محفوظ محليًا"},
    {u"i966arpt", u"Veilguard enabled", u"Veilguard مفعّل"},
    {u"397u2w6p", u"Cancel anytime, ends at period end", u"ألغِ في أي وقت، وينتهي الاشتراك بنهاية الفترة"},
    {u"0udzp8bw", u"7 day grace period", u"فترة سماح 7 أيام"},
    {u"uiw4gz0h", u"continue", u"متابعة"},
    {u"f8q1odo2", u"Set Up Your Company", u"إعداد شركتك"},
    {u"iuqv9rya",
     u"Colleagues with your domain can join automatically",
     u"يمكن للزملاء الذين يستخدمون نطاقك الانضمام تلقائيًا"},
    {u"4w4h6l7x", u"Company Name, e.g., Acme Corp", u"اسم الشركة، مثل Acme Corp"},
    {u"yhh769oj", u"Domain, e.g., @acme.com", u"النطاق، مثل \u200E@acme.com"},
    {u"74orivup", u"Continue", u"متابعة"},
    {u"zgpfoswr", u"Complete Your Subscription", u"أكمل اشتراكك"},
    {u"c8458qwp", u"Selected Plan:", u"الخطة المختارة:"},
    {u"783vi9x4", u"Complete Checkout", u"إتمام الدفع"},
    {u"qjesiva6",
     u"Sent over an encrypted connection, stored encrypted on our server",
     u"يُرسَل عبر اتصال مشفّر ويُخزَّن مشفّرًا على خادمنا"},
    {u"qoa94wcd", u"Connect your Management key", u"اربط مفتاح الإدارة الخاص بك"},
    {u"ion5vm8z",
     u"Create it at OpenRouter → Settings → Management Keys. Each team member gets "
     u"their own private key.",
     u"أنشئه في OpenRouter من Settings ثم Management Keys. يحصل كل عضو في الفريق على "
     u"مفتاحه الخاص."},
    {u"pdtz9niw", u"OpenRouter Management key", u"مفتاح إدارة OpenRouter"},
    {u"c1ycjcb5", u"rk-v1-…", u"rk-v1-…"},
    {u"0bhzbqni", u"Skip for now", u"التخطي حاليًا"},
    {u"vt3lsj4t", u"Save & Continue", u"حفظ ومتابعة"},
    {u"rpxwmj03", u"Your Corporate Account is Active", u"حساب شركتك نشط"},
    {u"7ncvvpeu", u"Your Plan:", u"خطتك:"},
    {u"zd2e5cqe", u"Max Users:", u"الحد الأقصى للمستخدمين:"},
    {u"zf8j69em", u"Your Domain", u"نطاقك"},
    {u"ryl4chkb", u"API Status", u"حالة API"},
    {u"houp0jab",
     u"Download ORVANE from orvane.app and sign up with your company email.",
     u"نزّل ORVANE من orvane.app وسجّل باستخدام البريد الإلكتروني لشركتك."},
    {u"c1okzwbt", u"Save & Continue", u"حفظ ومتابعة"},
};

// The post-sign-in gate screen.
const Row kAuthGate[] = {
    {u"ngc2icvn", u"50%", u""},
    {u"7qomo2mk", u"Home", u"الرئيسية"},
};

// The verify-e-mail screen.
const Row kVerifyEmail[] = {
    {u"9sx1unbb", u"orvane.app", u"orvane.app"},
    {u"n37dooij", u"Check Your Email", u"تحقّق من بريدك الإلكتروني"},
    {u"v73yvmju",
     u"We sent a confirmation link to your email. Click it, then press Continue. Check "
     u"spam if you don't see it.",
     u"أرسلنا رابط تأكيد إلى بريدك الإلكتروني. انقر عليه ثم اضغط على «متابعة». إن لم "
     u"تجده، فتحقّق من مجلد الرسائل غير المرغوب فيها."},
    {u"mwajnc3i", u"Continue", u"متابعة"},
    {u"nl078g7t", u"Resend Email", u"إعادة إرسال البريد"},
    {u"7bsf6yld", u"Home", u"الرئيسية"},
};

// One answer pane of the workspace.
const Row kPromptWindow[] = {
    {u"78xqcstg",
     u"Saved to ORVANE files in your Documents",
     u"تم الحفظ في ملفات ORVANE داخل مجلد المستندات"},
    {u"vebum96i", u"Copy Text", u"نسخ النص"},
};

// One card of the chat-history list.
const Row kHistoryCard[] = {
    {u"vjsjrmle", u"Date Created", u"تاريخ الإنشاء"},
    {u"hdhjnfir", u"Date Updated", u"تاريخ التحديث"},
    {u"efpnt5x8", u"Export To PDF", u"تصدير إلى PDF"},
    {u"a8eudo4w", u"Open Chat", u"فتح المحادثة"},
};

// The company management-key card.
const Row kApiKeyCard[] = {
    {u"vkkibn1q", u"Save key", u"حفظ المفتاح"},
    {u"d3lkjq0x", u"Revoke Key", u"إبطال المفتاح"},
};

// The balance card of the purchase screen.
const Row kBalanceCard[] = {
    {u"yic0ldnu", u"Current Balance", u"الرصيد الحالي"},
    {u"ytu4xkvj", u"Active", u"نشط"},
};

// The purchase screen's card for team plans.
const Row kCorpCard[] = {
    {u"5ukelgfv", u"2-5 users", u"2-5 مستخدمين"},
    {u"44userl2", u"Select how many users...", u"اختر عدد المستخدمين..."},
    {u"mg44bviz", u"Search...", u"بحث..."},
    {u"3cvm0lfh", u"2-5 users", u"2-5 مستخدمين"},
    {u"ot6kd5jm", u"6-10 users", u"6-10 مستخدمين"},
    {u"blt2lf2u", u"11-15 users", u"11-15 مستخدمًا"},
    {u"hc7dix7h", u"per month", u"شهريًا"},
};

// The fixed corporate-plan card of the purchase screen.
const Row kCorpCardFull[] = {
    {u"zn58urpi", u"per month", u"شهريًا"},
};

// The rename-chat dialog.
const Row kRenameChatDialog[] = {
    {u"g1izgftx", u"Rename Chat", u"إعادة تسمية المحادثة"},
    {u"84mj38o4", u"Chat name", u"اسم المحادثة"},
    {u"ybwvln4g", u"Cancel", u"إلغاء"},
    {u"7zfyrlm1", u"Save", u"حفظ"},
};

// The change-plan dialog.
const Row kChangePlanDialog[] = {
    {u"e40l9mf7", u"Change Plan", u"تغيير الخطة"},
    {u"xjzooeyy", u"Plan", u"الخطة"},
    {u"geg9j06u", u"Team 2–5", u"Team 2–5"},
    {u"29gm2bwf", u"Team 6–10", u"Team 6–10"},
    {u"7ng7pl2y", u"Team 11–15", u"Team 11–15"},
    {u"pfnhmplj", u"Business", u"Business"},
    {u"p41velh4", u"Enterprise", u"Enterprise"},
    {u"mjxt72bu", u"Enterprise Plus", u"Enterprise Plus"},
    {u"i7rq16ay", u"Monthly", u"شهري"},
    {u"qhik1hay", u"Yearly", u"سنوي"},
};

// The manage-team-members dialog.
const Row kRevokeMemberDialog[] = {
    {u"q13lkwnu", u"Manage Team Members", u"إدارة أعضاء الفريق"},
    {u"icjnjsox",
     u"Remove a member to revert them to an individual account.",
     u"أزِل عضوًا لإعادته إلى حساب فردي."},
};

// The edit-fact bottom sheet.
const Row kFactEditSheet[] = {
    {u"0h2cn48s", u"Edit Note", u"تعديل الملاحظة"},
    {u"gik8hdf5", u"Write the fact", u"اكتب الحقيقة"},
    {u"0ae664te", u"", u""},
    {u"4tre625d", u"", u""},
    {u"p1wc2rk8", u"filled", u""},
};

// The rename-project bottom sheet.
const Row kProjectNameSheet[] = {
    {u"qq4pyyef", u"Rename Item", u"إعادة تسمية العنصر"},
};

// The design-system button.
const Row kButton5[] = {
    {u"i7jzxg1k", u"Save", u"حفظ"},
};

// The new-project bottom sheet.
const Row kNewProjectSheet[] = {
    {u"97jz1en2", u"Name", u"الاسم"},
    {u"malfiljh", u"", u""},
    {u"4bv07ddn", u"Project name", u""},
    {u"d7fbf9t4", u"", u""},
    {u"b0t7m0cj", u"", u""},
    {u"cvutnvnk", u"", u""},
    {u"12wqt4e4", u"filled", u""},
    {u"vvwrvcwn", u"primary", u""},
    {u"wicvm0ff", u"large", u""},
};

// Texts the application adds beyond the generated screens' labels: names and tooltips
// of controls, and messages of its own.
const Row kOwnTexts[] = {
    {u"52x3b0jn", u"Attach files", u"إرفاق ملفات"},
    {u"ggoey26s", u"Send", u"إرسال"},
    {u"2nbikkft", u"Remove attachment", u"إزالة المرفق"},
    {u"eqbx1ouh", u"Menu", u"القائمة"},
    {u"vtlgoyb0", u"Chat history", u"سجل المحادثات"},
    {u"iq632svy", u"Account", u"الحساب"},
    {u"ge2k6p20", u"Profile", u"الملف الشخصي"},
    {u"pt9u916o", u"Switch light and dark", u"التبديل بين الوضع الفاتح والداكن"},
    {u"qp5j04d4", u"orvane web site", u"موقع orvane على الويب"},
    {u"je3phzzi", u"Loading", u"جارٍ التحميل"},
    {u"3a5qnsn9", u"Older answer", u"إجابة أقدم"},
    {u"x7gjy9l9", u"Newer answer", u"إجابة أحدث"},
    {u"tm2n33hw", u"This answer could not be saved. Copy it to keep it.",
     u"تعذّر حفظ هذه الإجابة. انسخها للاحتفاظ بها."},
    {u"o0w9o53z", u"Play", u"تشغيل"},
    {u"bx8afk8w", u"Pause", u"إيقاف مؤقت"},
    {u"aqdnl5l5", u"Mute", u"كتم الصوت"},
    {u"o8y5mm3b", u"Position", u"موضع التشغيل"},
    {u"2kxadamy", u"Playback speed", u"سرعة التشغيل"},
    {u"zxa2y7rx", u"Full screen", u"ملء الشاشة"},
    {u"20fan6lc", u"Could not load team members.", u"تعذّر تحميل أعضاء الفريق."},
    {u"6yopv4gb", u"Try again", u"حاول مرة أخرى"},
    {u"8v7n2abs", u"(you)", u"(أنت)"},
    {u"rqiy6i7p", u"Revoke", u"إزالة"},
    {u"fw70mzv9", u"No other members yet. Colleagues join by signing up with their work email.",
     u"لا يوجد أعضاء آخرون بعد. ينضم الزملاء بالتسجيل باستخدام بريد العمل."},
    {u"fcyjl586", u"Remove member?", u"إزالة العضو؟"},
    {u"78uzitjw", u"They'll revert to an individual account and lose team access.",
     u"سيعود إلى حساب فردي ويفقد الوصول إلى الفريق."},
    {u"0hat8vj0", u"Remove", u"إزالة"},
    {u"08g7hm4g", u"Member removed.", u"تمت إزالة العضو."},
    {u"amh0arne", u"Could not remove member. Try again.", u"تعذّرت إزالة العضو. حاول مرة أخرى."},
    {u"phf9sntf",
     u"Your payment has not been confirmed yet. Once you have paid, press Complete Checkout again.",
     u"لم يُؤكَّد دفعك بعد. بعد الدفع، اضغط «إتمام الدفع» مرة أخرى."},
    {u"s0ej17lk",
     u"Your company already has an active plan. Change it from your profile.",
     u"لشركتك خطة نشطة بالفعل. يمكنك تغييرها من ملفك الشخصي."},
    {u"9vivjs1q", u"Delete Chat", u"حذف المحادثة"},
    {u"d7rxgxa6", u"Export progress", u"تقدّم التصدير"},
    {u"ag5xbv5d", u"Couldn't open the chat. Please try again.", u"تعذّر فتح المحادثة. حاول مرة أخرى."},
    {u"bpufkvke", u"Country", u"البلد"},
    {u"4xfskei8", u"Remove ", u"إزالة "},
    {u"25uzycq3", u"Back", u"رجوع"},
    {u"69chv94g", u"Show password", u"إظهار كلمة المرور"},
    {u"eyzm2yaq", u"Hide password", u"إخفاء كلمة المرور"},
    {u"oplbfghl", u"Show key", u"إظهار المفتاح"},
    {u"bi5a36k8", u"Hide key", u"إخفاء المفتاح"},
    {u"wy1edh7x", u"Delete", u"حذف"},
    {u"s82zdy7r", u"Couldn't open your chats on this computer. Please try again.",
     u"تعذّر فتح محادثاتك على هذا الحاسوب. حاول مرة أخرى."},
    {u"86kv4s5g", u"Couldn't save the change. Please try again.", u"تعذّر حفظ التغيير. حاول مرة أخرى."},
    {u"w8fw3ya2", u"Sending failed. Please try again.", u"تعذّر الإرسال. حاول مرة أخرى."},
    {u"3gox8k3g", u"Couldn't load your chats. Please try again.", u"تعذّر تحميل محادثاتك. حاول مرة أخرى."},
    {u"pthp1d0w", u"Couldn't save the setting. Please try again.", u"تعذّر حفظ الإعداد. حاول مرة أخرى."},
    {u"39blg5u6", u"Couldn't load your memory. Please try again.", u"تعذّر تحميل ذاكرتك. حاول مرة أخرى."},
    {u"g7p82pjn", u"Couldn't load your mask words. Please try again.", u"تعذّر تحميل كلمات الإخفاء. حاول مرة أخرى."},
    {u"znqo86z2", u"Couldn't load your projects. Please try again.", u"تعذّر تحميل مشاريعك. حاول مرة أخرى."},
    {u"mj2g28na", u"Couldn't set up your company. Please try again.", u"تعذّر إعداد شركتك. حاول مرة أخرى."},
    {u"w0qomxxc", u"Could not change the plan. Please try again.", u"تعذّر تغيير الخطة. حاول مرة أخرى."},
    {u"8kd3ushf", u"Could not cancel the subscription. Please try again.", u"تعذّر إلغاء الاشتراك. حاول مرة أخرى."},
    {u"y4ddy1bw", u"Couldn't load your account. Please try again.", u"تعذّر تحميل حسابك. حاول مرة أخرى."},
    {u"qaii35ht", u"Some files could not be attached and were not sent.", u"تعذّر إرفاق بعض الملفات، فلم تُرسَل."},
    {u"v3zhb9fj", u"Couldn't send the email. Please try again.", u"تعذّر إرسال البريد الإلكتروني. حاول مرة أخرى."},
    {u"w6s9cnv2", u"Your account is deleted, but these files could not be removed: ",
     u"حُذف حسابك، لكن تعذّرت إزالة هذه الملفات: "},
    {u"w3kd9x2m", u"Something went wrong. Please try again.", u"حدث خطأ ما. يُرجى المحاولة مرة أخرى."},
    {u"r5hq8v1z", u"Couldn't save your profile. Please try again.", u"تعذّر حفظ ملفك الشخصي. يُرجى المحاولة مرة أخرى."},
    {u"u5hc9t2e", u"Update available", u"يتوفّر تحديث"},
    {u"z6jd4s8a", u"Orvane %1 is available.", u"يتوفّر الإصدار %1 من Orvane."},
    {u"k2rw7n4d", u"Later", u"لاحقًا"},
    {u"p8vq3m1x", u"Open page", u"فتح الصفحة"},
    {u"c7m2qk9f", u"Couldn't load your company's plan.", u"تعذّر تحميل خطة شركتك."},
};

// Spare keys: used by no screen, empty in both languages.
const Row kSpare[] = {
    {u"3quyoe0j", u"", u""},
    {u"66jhchvg", u"", u""},
    {u"nhhi0gy3", u"", u""},
    {u"j630amj5", u"", u""},
    {u"ve9nn13p", u"", u""},
    {u"9qbfp1ql", u"", u""},
    {u"ewvybnba", u"", u""},
    {u"wuef25yl", u"", u""},
    {u"ofq9j68x", u"", u""},
    {u"ukn7x78g", u"", u""},
    {u"v1mmvr4l", u"", u""},
    {u"pca0jhy5", u"", u""},
    {u"m4v8s2wo", u"", u""},
    {u"v0jypoah", u"", u""},
    {u"mh2jl98g", u"", u""},
    {u"kj0irdsq", u"", u""},
    {u"8l8xs5zu", u"", u""},
    {u"6t86em9q", u"", u""},
    {u"qu2df8e5", u"", u""},
    {u"v97c7x01", u"", u""},
    {u"sqzoyiic", u"", u""},
    {u"5exe22wi", u"", u""},
    {u"ulqvf21k", u"", u""},
    {u"e1arzcpk", u"", u""},
    {u"rpkw0ygv", u"", u""},
    {u"zr3c4356", u"", u""},
    {u"bixe9xm9", u"", u""},
};

// Copies one array of rows into the table. Taking the array by reference lets the compiler deduce
// N from it, so no row count has to be kept in step by hand; as a plain pointer the array would
// lose its length and the range loop would not compile. C++ has no arrays of length zero, so a
// group that loses its last row must go together with its call below.
template <std::size_t N>
void addGroup(QHash<QString, TsTranslationEntry> &table, const Row (&rows)[N])
{
    // Each view is turned into a QString that holds its own copy of the characters. The braces
    // fill the entry by position, English first and Arabic second, so the order here must match
    // the entry's fields. insert() overwrites the value of a key that is already there without any
    // sign, so a key repeated inside one group also ends up with its last row. Row contents are
    // not examined: a row without text still gets an entry, and its key is found on lookup.
    for (const Row &row : rows)
        table.insert(row.key.toString(), {row.en.toString(), row.ar.toString()});
}

} // namespace

// Gives the whole table by constant reference, so callers share one hash and copy nothing unless
// they ask for it. It is built on the first call, not at program start; should several threads
// make that first call together, C++ lets one build it while the others wait. Nothing changes the
// hash afterwards, so a reference to it or to an entry stays good until static objects are
// destroyed at exit.
const QHash<QString, TsTranslationEntry> &kTranslationsMap()
{
    // Groups go in one after another; a key of a later group would replace an earlier one.
    static const QHash<QString, TsTranslationEntry> table = [] {
        // A local hash that can be written to while the groups go in; the static one it
        // initialises is const and could not be filled afterwards.
        QHash<QString, TsTranslationEntry> built;
        // The two language names are not handled alike: "English" keeps its Latin spelling in the
        // Arabic column, while "Arabic" is given in Arabic script.
        addGroup(built, kWorkspace);
        // The title "Chat History" has one key here and another in kUserProfile, and kOwnTexts has
        // "Chat history" with a small h under a third. All three share the same Arabic, so a new
        // wording has to be made in three rows.
        addGroup(built, kChatHistory);
        // Some texts here depend on one another. "You still have" and "in unused credits. ..." are
        // two halves of one sentence, and neither stores a space where they part. "Delete Account"
        // stands twice under separate keys. The number of AI models is written into two texts here
        // and one in kCorporateOnboarding, in both languages, so a change of that number touches
        // three rows.
        addGroup(built, kUserProfile);
        // "Already have an account? " ends in a space in both languages, which keeps it apart from
        // the text that follows it on screen, "Sign In here". Trimming the row would let the two
        // run together.
        addGroup(built, kCreateAccount);
        // As in kCreateAccount, the two questions end in a space on purpose. The introductory line
        // about filling out the form is the same as in that group but has its own key, so editing
        // one leaves the other as it is.
        addGroup(built, kLogin);
        // "Home" appears here, in kCreateAccount, kLogin, kAuthGate and kVerifyEmail, each time
        // under a different key but with the same Arabic.
        addGroup(built, kForgotPassword);
        // The minimum amount is part of the text in both columns, so it does not follow any limit
        // set in code and must be edited here by hand. The credit description contains a line
        // break before its second dash; a translation should keep it so that the two points stay
        // on separate lines.
        addGroup(built, kPayment);
        addGroup(built, kCorporateOnboarding);
        // The "%" in this group's first text is a plain character: QString::arg() replaces only a
        // "%" followed by a digit.
        addGroup(built, kAuthGate);
        // The long instruction quotes the label of the button in the row after it, "Continue", and
        // the Arabic quotes its Arabic label. Renaming the button in either language means
        // changing the instruction too, or it will point to a button that is not there.
        addGroup(built, kVerifyEmail);
        // The message about the saved file names the place in words, in both languages. It is
        // fixed text with no placeholder, so it does not follow a change of the folder.
        addGroup(built, kPromptWindow);
        // The four labels are complete in themselves: none ends in a colon or a space, so anything
        // set beside a date label must bring its own gap.
        addGroup(built, kHistoryCard);
        // "Revoke Key" uses a different Arabic verb from "Revoke" in kOwnTexts and "Revoke Member"
        // in kUserProfile: a key is made invalid, whereas a member is removed. Texts should
        // therefore not be merged merely because their English words agree.
        addGroup(built, kApiKeyCard);
        // "Current Balance" repeats a text of kUserProfile, and "Active" matches that group's
        // "active" except for its capital; the Arabic is the same for each pair.
        addGroup(built, kBalanceCard);
        // The unit belongs inside each range because Arabic changes the noun with the number: 2-5
        // and 6-10 take the plural, 11-15 a singular form. Joining a number to one shared word for
        // "users" would give wrong Arabic. "2-5 users" stands twice under two keys.
        addGroup(built, kCorpCard);
        // A single row is still an array, so addGroup() takes it with N equal to 1. The text is
        // the same as the "per month" of kCorpCard, under a key of its own.
        addGroup(built, kCorpCardFull);
        // "Save" has a separate key here, in kUserProfile and in kButton5, all three with the same
        // Arabic word.
        addGroup(built, kRenameChatDialog);
        // The six plan names read the same in both columns; the title, the "Plan" label and the
        // two billing periods are translated. The team ranges are written with an en dash here but
        // with a hyphen in kCorpCard, so comparing the texts of the two groups would find no
        // match. "Yearly" here and "Annual" in kCorporateOnboarding share one Arabic word.
        addGroup(built, kChangePlanDialog);
        // Holds just the title and the explanation. Further texts about members, such as the
        // question before a removal, its result and the message when the list cannot be loaded,
        // are in kOwnTexts.
        addGroup(built, kRevokeMemberDialog);
        // The row "filled" has a counterpart with the same text in kNewProjectSheet; the two keys
        // are separate entries in the table.
        addGroup(built, kFactEditSheet);
        // The title says "Item", whereas kUserProfile has "Rename Project" for its own label; the
        // Arabic differs in the same way.
        addGroup(built, kProjectNameSheet);
        addGroup(built, kButton5);
        // A row's position in its array carries no meaning once it is in the hash: QHash keeps no
        // insertion order, so rows can be regrouped freely as long as their keys stay unchanged.
        addGroup(built, kNewProjectSheet);
        // Several texts here are completed at run time. The update message holds %1, which sits at
        // a different point of the sentence in Arabic, so the value has to be put in after the
        // lookup and a translation must keep the marker. "Remove " and the message listing files
        // left behind end in a space for what is added after them; "Remove" without the space is a
        // separate row. The payment reminder quotes the "Complete Checkout" label of
        // kCorporateOnboarding in both languages, so those rows must change together.
        addGroup(built, kOwnTexts);
        // Coming last, this group wins any clash: a key listed here and also in a group above
        // would take its texts from here. A spare key that is put to use should therefore be moved
        // out of this array, not copied.
        addGroup(built, kSpare);
        // Handing the hash over does not duplicate its entries; Qt containers share their data or
        // are moved.
        return built;
    }();
    // The static object outlives the call, which is what makes returning a reference to it valid.
    return table;
}
