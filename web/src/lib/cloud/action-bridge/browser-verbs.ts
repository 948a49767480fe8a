// Verbs that drive a browser tab. The host has two engines: the system
// browser through its scripting (prefix "browser_", only on a Mac) and
// Chromium-family browsers through the paired extension (prefix "chromium_").
import { flag, isRecord, numberOr, text, textOrNull, type Args } from './convert';
import type { Actor, NativeCall } from './machine-verbs';

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

const CHROMIUM = 'chromium_';
const SCRIPTED = 'browser_';

type TabMapping = (args: Args, actor: Actor) => Record<string, unknown>;

const handleOnly: TabMapping = (a) => ({ handle: text(a.handle) });

// Verb → the engine's operation on an existing tab, and its arguments.
const tabTable: Readonly<Record<string, readonly [operation: string, TabMapping]>> = {
  browser_navigate: ['navigate', (a) => ({ handle: text(a.handle), url: text(a.url) })],
  browser_read_page: ['read_page', handleOnly],
  browser_wait_for_load: ['wait_for_load', handleOnly],
  browser_click: [
    'click',
    (a, actor) => ({
      handle: text(a.handle),
      elementRef: textOrNull(a.ref),
      selector: textOrNull(a.selector),
      text: textOrNull(a.text),
      native: flag(a.native),
      actor,
    }),
  ],
  browser_fill: ['fill', (a, actor) => ({ handle: text(a.handle), fields: JSON.stringify(a.fields ?? []), actor })],
  browser_select: [
    'select',
    (a) => ({
      handle: text(a.handle),
      elementRef: textOrNull(a.ref),
      selector: textOrNull(a.selector),
      value: text(a.value),
    }),
  ],
  browser_find_element: ['find_element', (a) => ({ handle: text(a.handle), query: text(a.query) })],
  browser_evaluate: ['evaluate', (a) => ({ handle: text(a.handle), script: text(a.script) })],
  browser_hover: [
    'hover',
    (a) => ({
      handle: text(a.handle),
      elementRef: textOrNull(a.ref),
      selector: textOrNull(a.selector),
      text: textOrNull(a.text),
    }),
  ],
  browser_press_keys: [
    'press_keys',
    (a) => ({ handle: text(a.handle), keys: Array.isArray(a.keys) ? a.keys.map((key) => text(key)) : [] }),
  ],
  browser_go_back: ['go_back', handleOnly],
  browser_read_console: ['read_console', handleOnly],
  browser_handle_dialog: [
    'handle_dialog',
    (a) => ({
      handle: text(a.handle),
      action: a.action === undefined || a.action === null ? 'dismiss' : text(a.action),
      promptText: a.prompt_text === undefined || a.prompt_text === null ? null : text(a.prompt_text),
    }),
  ],
  browser_set_viewport: [
    'set_viewport',
    (a) => ({ handle: text(a.handle), width: numberOr(a.width, 1280), height: numberOr(a.height, 800) }),
  ],
  browser_scroll: ['scroll', (a) => ({ handle: text(a.handle), dy: numberOr(a.dy, 0) })],
  browser_show_tab: ['show_tab', (a) => ({ handle: text(a.handle), owner: textOrNull(a.owner) })],
  browser_close_tab: ['close_tab', handleOnly],
};

/** Handles of Chromium tabs begin "c-"; the others belong to the scripted browser, which exists only on a Mac. */
export function enginePrefix(handle: string, onMac: boolean): string {
  return handle.startsWith('c-') || !onMac ? CHROMIUM : SCRIPTED;
}

export const isTabVerb = (verb: string) => Object.hasOwn(tabTable, verb);

/** The native call for a verb on an existing tab; undefined when `verb` is not one. */
export function tabCall(verb: string, args: Args, actor: Actor, onMac: boolean): NativeCall | undefined {
  if (!isTabVerb(verb)) return undefined;
  const [operation, build] = tabTable[verb]!;
  const sent = build(args, actor);
  return { cmd: `${enginePrefix(String(sent.handle), onMac)}${operation}`, args: sent };
}

interface DefaultBrowser {
  readonly name?: unknown;
  readonly engine?: unknown;
  readonly paired?: unknown;
}

/** The host's name for a default browser it could not identify. */
const UNIDENTIFIED_DEFAULT = 'Default browser';

async function openPageCommand(engine: unknown, invoke: Invoke, onMac: boolean): Promise<string> {
  const scripted = onMac ? 'browser_open_page' : 'chromium_open_page';
  if (engine === 'chromium') return 'chromium_open_page';
  if (engine !== undefined && engine !== null && engine !== 'default') return scripted;
  const browser = (await invoke<DefaultBrowser | null>('browser_default')) ?? {};
  const name = text(browser.name);
  if (browser.engine === 'safari') return 'browser_open_page';
  if (browser.engine === 'chromium') {
    if (browser.paired === true) return 'chromium_open_page';
    throw new Error(`not_connected:${name}`);
  }
  if (browser.engine === 'unsupported' && name === UNIDENTIFIED_DEFAULT) {
    const connected = await invoke<{ connected?: unknown } | null>('chromium_status').then(
      (status) => status?.connected === true,
      () => false,
    );
    if (connected) return 'chromium_open_page';
  }
  throw new Error(`unsupported_browser:${name}`);
}

/** `browser_open_page`: the engine is chosen by the `engine` argument, or by the default browser. */
export async function openPage(args: Args, invoke: Invoke, onMac: boolean): Promise<unknown> {
  const cmd = await openPageCommand(args.engine, invoke, onMac);
  return invoke(cmd, { url: text(args.url), background: flag(args.background), owner: textOrNull(args.owner) });
}

/** Both engines' tab lists, the scripted browser's first; a failed or odd answer adds nothing. */
export async function listTabs(args: Args, invoke: Invoke): Promise<unknown[]> {
  const owner = textOrNull(args.owner);
  const answers = await Promise.allSettled([
    invoke('browser_list_tabs', { owner }),
    invoke('chromium_list_tabs', { owner }),
  ]);
  return answers.flatMap((answer) =>
    answer.status === 'fulfilled' && Array.isArray(answer.value) ? (answer.value as unknown[]) : [],
  );
}

export const currentPageCommand = (onMac: boolean) => (onMac ? 'browser_current_page' : 'chromium_current_page');

export const MAX_STEPS = 10;

export interface StepRecord {
  readonly verb: string;
  readonly ok: boolean;
  readonly result?: unknown;
  readonly error?: string;
}

/**
 * A short script of verbs on one tab: at most MAX_STEPS run, in order, and
 * the first failure ends it. A step without a handle gets the current one,
 * which a successful `browser_open_page` step replaces.
 */
export async function runSteps(
  args: Args,
  actor: Actor,
  run: (verb: string, args: Args, actor: Actor) => Promise<unknown>,
  failureText: (reason: unknown) => string,
): Promise<{ steps: StepRecord[]; completed: boolean }> {
  const steps = Array.isArray(args.steps) ? args.steps.slice(0, MAX_STEPS) : [];
  let handle = text(args.handle);
  const records: StepRecord[] = [];
  for (const step of steps) {
    const fields = isRecord(step) ? step : {};
    const verb = text(fields.verb);
    const stepArgs: Record<string, unknown> = isRecord(fields.args) ? { ...fields.args } : {};
    if ((stepArgs.handle === undefined || stepArgs.handle === null) && handle !== '') stepArgs.handle = handle;
    try {
      const result = await run(verb, stepArgs, actor);
      records.push({ verb, ok: true, result });
      if (verb === 'browser_open_page' && isRecord(result) && typeof result.handle === 'string') handle = result.handle;
    } catch (reason) {
      records.push({ verb, ok: false, error: failureText(reason) });
      break;
    }
  }
  return { steps: records, completed: records.every((record) => record.ok) };
}
