// How a tool that waits for the user's consent is phrased: what the companion
// asks, what the chat says once it is done, and whether it destroys something.

export interface ApprovalPhrase {
  readonly ask: string;
  readonly done: string;
  readonly danger: boolean;
}

/** Known toolkits by name prefix; the longest prefix a name starts with wins. */
export const TOOLKITS: ReadonlyArray<readonly [prefix: string, name: string]> = [
  ['GOOGLEDRIVE', 'Google Drive'],
  ['GOOGLEDOCS', 'Google Docs'],
  ['GOOGLESHEETS', 'Google Sheets'],
  ['GMAIL', 'Gmail'],
  ['GOOGLECALENDAR', 'Google Calendar'],
  ['GOOGLE', 'Google'],
  ['SLACK', 'Slack'],
  ['NOTION', 'Notion'],
  ['GITHUB', 'GitHub'],
  ['LINEAR', 'Linear'],
  ['HUBSPOT', 'HubSpot'],
  ['DISCORD', 'Discord'],
  ['DROPBOX', 'Dropbox'],
  ['TWILIO', 'Twilio'],
  ['OUTLOOK', 'Outlook'],
  ['TRELLO', 'Trello'],
  ['ASANA', 'Asana'],
  ['JIRA', 'Jira'],
  ['TELEGRAM', 'Telegram'],
  ['AIRTABLE', 'Airtable'],
  ['STRIPE', 'Stripe'],
  ['ZOOM', 'Zoom'],
];

interface ActionPattern {
  readonly words: readonly string[];
  /** The object phrase when there is no target; receives the toolkit name. */
  readonly object: (toolkit: string) => string;
  readonly ask: string;
  readonly done: string;
  readonly danger: boolean;
}

const something = (toolkit: string) => `something in ${toolkit}`;

/** Tried in this order: the first whose word occurs in the action part phrases it. */
export const ACTION_PATTERNS: readonly ActionPattern[] = [
  { words: ['DELETE', 'REMOVE', 'TRASH', 'DESTROY'], object: something, ask: 'Delete', done: 'Deleted', danger: true },
  {
    words: ['SEND', 'EMAIL', 'DISPATCH'],
    object: (t) => `an email in ${t}`,
    ask: 'Send',
    done: 'Sent',
    danger: false,
  },
  {
    words: ['MESSAGE', 'POST', 'REPLY', 'COMMENT'],
    object: (t) => `a message in ${t}`,
    ask: 'Post',
    done: 'Posted',
    danger: false,
  },
  {
    words: ['CREATE', 'ADD', 'INSERT', 'UPLOAD', 'WRITE', 'APPEND'],
    object: something,
    ask: 'Create',
    done: 'Created',
    danger: false,
  },
  {
    words: ['UPDATE', 'EDIT', 'MODIFY', 'PATCH', 'MOVE', 'RENAME', 'SET'],
    object: something,
    ask: 'Update',
    done: 'Updated',
    danger: false,
  },
  {
    words: ['READ', 'GET', 'LIST', 'FETCH', 'DOWNLOAD', 'SEARCH', 'FIND', 'FILE'],
    object: (t) => `your ${t}`,
    ask: 'Read',
    done: 'Read',
    danger: false,
  },
];

const TARGET_KEYS = new Set([
  'companion_name',
  'bot_name',
  'agent_name',
  'name',
  'title',
  'entry_title',
  'subject',
  'query',
  'q',
]);
const OPENING_QUOTES = ['"', "'", '\u201c', '\u2018'];

const unquoted = (text: string) =>
  text.replace(/^["'\u201c\u2018\u201d\u2019]+|["'\u201c\u2018\u201d\u2019]+$/g, '').trim();

/** Upper case, every other run of characters one "_", none at either end. */
export const normalizedToolName = (tool: string): string =>
  tool
    .toUpperCase()
    .replace(/[^A-Z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');

/** What the detail names: a quoted detail itself, else the first known key's value. */
export function approvalTarget(detail: string): string | undefined {
  const trimmed = detail.trim();
  if (trimmed === '') return undefined;
  if (OPENING_QUOTES.some((quote) => trimmed.startsWith(quote))) return trimmed;
  for (const pair of detail.split(',')) {
    const equals = pair.indexOf('=');
    if (equals < 0) continue;
    const key = pair.slice(0, equals).trim().toLowerCase();
    if (!TARGET_KEYS.has(key)) continue;
    const value = unquoted(pair.slice(equals + 1).trim());
    if (value !== '') return value;
  }
  return undefined;
}

export function approvalText(tool: string, detail = ''): ApprovalPhrase {
  const name = normalizedToolName(tool);
  let toolkit: string | undefined;
  let action = name;
  let longest = -1;
  for (const [prefix, label] of TOOLKITS) {
    if (name.startsWith(prefix) && prefix.length > longest) {
      longest = prefix.length;
      toolkit = label;
      action = name.slice(prefix.length);
    }
  }
  const target = approvalTarget(detail);
  const pattern = ACTION_PATTERNS.find((p) => p.words.some((word) => action.includes(word)));
  if (pattern) {
    const x = target ?? (toolkit !== undefined ? pattern.object(toolkit) : 'your workspace');
    return { ask: `${pattern.ask} ${x}`, done: `${pattern.done} ${x}`, danger: pattern.danger };
  }
  const phrase =
    toolkit !== undefined ? `use ${toolkit}` : `run ${name.toLowerCase().split('_').filter(Boolean).join(' ')}`;
  const ask = phrase.charAt(0).toUpperCase() + phrase.slice(1);
  return { ask, done: `${ask} — done`, danger: false };
}
