// The script editor's rules: the starter texts, the language switch, the
// indent a Tab inserts, and the gutter's line count.

export type ScriptLanguage = 'javascript' | 'python';

export const JS_SCRIPT_TEMPLATE = [
  '// Sandboxed JavaScript — 30s timeout',
  '// Return an object to pass results back to the companion',
  '',
  'function run(params) {',
  "  return { result: 'hello' };",
  '}',
  '',
].join('\n');

export const PY_SCRIPT_TEMPLATE = [
  '# Sandboxed Python — 30s timeout',
  '# Return a dict to pass results back to the companion',
  '',
  'def run(params: dict) -> dict:',
  "    return {'result': 'hello'}",
  '',
].join('\n');

const TEMPLATES: Readonly<Record<ScriptLanguage, string>> = {
  javascript: JS_SCRIPT_TEMPLATE,
  python: PY_SCRIPT_TEMPLATE,
};

export const LANGUAGE_NAMES: Readonly<Record<ScriptLanguage, string>> = {
  javascript: 'JavaScript',
  python: 'Python 3',
};

export const languageOf = (value: unknown): ScriptLanguage => (value === 'python' ? 'python' : 'javascript');

/** The code after choosing a language: an untouched starter text becomes the other starter text. */
export const codeForLanguage = (code: string, language: ScriptLanguage): string =>
  code === JS_SCRIPT_TEMPLATE || code === PY_SCRIPT_TEMPLATE ? TEMPLATES[language] : code;

/** Four spaces in Python, two in JavaScript. */
export const indentUnit = (language: ScriptLanguage): string => (language === 'python' ? '    ' : '  ');

/** The code with the selection replaced by one indent, and where the caret goes. */
export function insertIndent(
  code: string,
  selection: { readonly start: number; readonly end: number },
  language: ScriptLanguage,
): { code: string; caret: number } {
  const unit = indentUnit(language);
  return {
    code: code.slice(0, selection.start) + unit + code.slice(selection.end),
    caret: selection.start + unit.length,
  };
}

/** One gutter number per line-break-separated part. */
export const lineCount = (code: string): number => code.split('\n').length;

/** The code a new or stored script opens with: a stored script without code opens empty. */
export const initialCode = (item: { readonly code_source?: string | null } | null): string =>
  item === null ? JS_SCRIPT_TEMPLATE : (item.code_source ?? '');
