-- The seed database: every new local database file starts as a copy of this one.
-- The other tables are created by the application's schema upkeep when missing.

CREATE TABLE chats (
  id INTEGER PRIMARY KEY,
  title TEXT,
  created_at TEXT DEFAULT CURRENT_TIMESTAMP,
  updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
  is_starred INTEGER DEFAULT 0
);

CREATE TABLE prompts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  chat_id INTEGER NOT NULL,
  prompt_text TEXT NOT NULL DEFAULT '',
  media_paths TEXT NOT NULL DEFAULT '',
  created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_prompts_chat ON prompts (chat_id);

CREATE TABLE ai_responses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  prompt_id INTEGER NOT NULL,
  chat_id INTEGER NOT NULL,
  model_name TEXT NOT NULL DEFAULT '',
  model_variant TEXT NOT NULL DEFAULT '',
  response_text TEXT NOT NULL DEFAULT '',
  response_type TEXT NOT NULL DEFAULT 'loading',
  media_url TEXT NOT NULL DEFAULT '',
  privacy_status TEXT NOT NULL DEFAULT '',
  status TEXT,
  created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_ai_responses_chat ON ai_responses (chat_id);
CREATE INDEX idx_ai_responses_prompt ON ai_responses (prompt_id, model_name);
