// Defining an outbound HTTP request that companions can call as a tool.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';
import { Field, SecretField } from '../../../components/ui';
import {
  BODY_METHODS,
  canSaveHttpTool,
  HTTP_METHODS,
  httpToolBody,
  initialHttpState,
  type HttpAuth,
  type HttpAuthKind,
  type HttpPart,
  type HttpToolBody,
  type HttpToolState,
  type InputMode,
} from '../hooks/http-tool';
import { jsonToPairs, pairsToJson, type KeyValueRow } from '../hooks/key-value';
import { ChoiceRow, plainChoices } from './choice-row';
import { KeyValueRows } from './key-value-rows';
import { ToolDialogFrame } from './tool-dialog-frame';

const AUTH_CHOICES: readonly { value: HttpAuthKind; label: string }[] = [
  { value: 'none', label: 'None' },
  { value: 'bearer', label: 'Bearer Token' },
  { value: 'api_key', label: 'API Key' },
  { value: 'basic', label: 'Basic Auth' },
];

const MODES: readonly { value: InputMode; label: string }[] = [
  { value: 'fields', label: 'Fields' },
  { value: 'expression', label: 'JSON' },
];

const SECTIONS: readonly {
  part: HttpPart;
  title: string;
  keyPlaceholder: string;
  valuePlaceholder: string;
  example: string;
  rows: number;
}[] = [
  {
    part: 'headers',
    title: 'Headers',
    keyPlaceholder: 'Header name',
    valuePlaceholder: 'Value',
    example: '{"Content-Type": "application/json"}',
    rows: 3,
  },
  {
    part: 'query',
    title: 'Query Parameters',
    keyPlaceholder: 'Param',
    valuePlaceholder: 'Value',
    example: '{"q": "search"}',
    rows: 3,
  },
  {
    part: 'body',
    title: 'Body',
    keyPlaceholder: 'Key',
    valuePlaceholder: 'Value',
    example: '{"message": "hello"}',
    rows: 4,
  },
];

/** The state after choosing an input mode: each part carried over in its new form. */
function switchMode(state: HttpToolState, mode: InputMode): HttpToolState {
  if (mode === state.mode) return state;
  const parts: HttpPart[] = ['headers', 'query', 'body'];
  if (mode === 'expression') {
    return {
      ...state,
      mode,
      texts: Object.fromEntries(parts.map((p) => [p, pairsToJson(state.rows[p])])) as HttpToolState['texts'],
    };
  }
  const rows = Object.fromEntries(
    parts.map((p) => [p, state.texts[p].trim() === '' ? state.rows[p] : jsonToPairs(state.texts[p])]),
  ) as HttpToolState['rows'];
  return { ...state, mode, rows };
}

export function HttpToolDialog({
  item,
  busy,
  onSave,
  onClose,
}: {
  readonly item: WebhookIntegration | null;
  readonly busy: boolean;
  readonly onSave: (body: HttpToolBody) => void;
  readonly onClose: () => void;
}) {
  const [state, setState] = useState(() => initialHttpState(item));
  const set = (change: Partial<HttpToolState>) => setState((was) => ({ ...was, ...change }));
  const setAuth = (change: Partial<HttpAuth>) => setState((was) => ({ ...was, auth: { ...was.auth, ...change } }));
  const setRows = (part: HttpPart, rows: KeyValueRow[]) =>
    setState((was) => ({ ...was, rows: { ...was.rows, [part]: rows } }));
  const setText = (part: HttpPart, text: string) =>
    setState((was) => ({ ...was, texts: { ...was.texts, [part]: text } }));
  const canSave = canSaveHttpTool(state);
  const sections = SECTIONS.filter((section) => section.part !== 'body' || BODY_METHODS.has(state.method));

  return (
    <ToolDialogFrame
      title={item ? 'Edit HTTP Request' : 'New HTTP Request'}
      saveLabel={item ? 'Save Changes' : 'Create HTTP Tool'}
      canSave={canSave}
      busy={busy}
      onSave={() => canSave && onSave(httpToolBody(state))}
      onClose={onClose}
    >
      <Field
        label="Name"
        placeholder="Tool name (companions see this)"
        value={state.name}
        onChange={(event) => set({ name: event.target.value })}
      />
      <Field
        label="Description"
        placeholder="Description — what does this API call do?"
        value={state.description}
        onChange={(event) => set({ description: event.target.value })}
      />
      <ChoiceRow
        label="Method"
        choices={plainChoices(HTTP_METHODS)}
        value={state.method}
        onChange={(method) => set({ method })}
      />
      <Field
        label="URL"
        placeholder="https://api.example.com/v1/items"
        value={state.url}
        onChange={(event) => set({ url: event.target.value })}
      />
      <ChoiceRow
        label="Authentication"
        choices={AUTH_CHOICES}
        value={state.auth.kind}
        onChange={(kind) => setAuth({ kind })}
      />
      {state.auth.kind === 'bearer' && (
        <SecretField label="Token" value={state.auth.token} onChange={(e) => setAuth({ token: e.target.value })} />
      )}
      {state.auth.kind === 'api_key' && (
        <div className="grid grid-cols-2 gap-3">
          <Field
            label="Header name (e.g. X-API-Key)"
            value={state.auth.keyName}
            onChange={(e) => setAuth({ keyName: e.target.value })}
          />
          <SecretField
            label="Key value"
            value={state.auth.keyValue}
            onChange={(e) => setAuth({ keyValue: e.target.value })}
          />
        </div>
      )}
      {state.auth.kind === 'basic' && (
        <div className="grid grid-cols-2 gap-3">
          <Field label="Username" value={state.auth.username} onChange={(e) => setAuth({ username: e.target.value })} />
          <SecretField
            label="Password"
            value={state.auth.password}
            onChange={(e) => setAuth({ password: e.target.value })}
          />
        </div>
      )}
      <ChoiceRow
        label="Input Mode"
        choices={MODES}
        value={state.mode}
        onChange={(mode) => setState((was) => switchMode(was, mode))}
      />
      {sections.map((section) => (
        <div key={section.part} className="flex flex-col gap-1.5">
          <span className="text-[13px] font-medium" style={{ color: palette.secondary }}>
            {section.title}
          </span>
          {state.mode === 'fields' ? (
            <KeyValueRows
              label={section.title}
              rows={state.rows[section.part]}
              onChange={(rows) => setRows(section.part, rows)}
              keyPlaceholder={section.keyPlaceholder}
              valuePlaceholder={section.valuePlaceholder}
            />
          ) : (
            <textarea
              aria-label={`${section.title} JSON`}
              rows={section.rows}
              placeholder={section.example}
              spellCheck={false}
              value={state.texts[section.part]}
              onChange={(event) => setText(section.part, event.target.value)}
              className="w-full resize-y rounded-[var(--r-sm)] border px-3 py-2 font-mono text-[12px]"
              style={{ background: 'var(--panel-2)', borderColor: palette.border2, color: palette.heading }}
            />
          )}
        </div>
      ))}
    </ToolDialogFrame>
  );
}
