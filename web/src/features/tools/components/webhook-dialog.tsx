// Defining an inbound webhook: what calls it, how callers prove who they are,
// and when the caller gets its answer.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { inboundWebhookUrl, type WebhookIntegration } from '../../../lib/cloud/webhooks';
import { Field, SecretField } from '../../../components/ui';
import {
  initialWebhookState,
  WEBHOOK_METHODS,
  webhookBody,
  type ResponseMode,
  type WebhookAuth,
  type WebhookAuthKind,
  type WebhookBody,
} from '../hooks/webhook-dialog-rules';
import { ChoiceRow, plainChoices } from './choice-row';
import { ToolDialogFrame } from './tool-dialog-frame';

const AUTH_CHOICES: readonly { value: WebhookAuthKind; label: string }[] = [
  { value: 'none', label: 'None' },
  { value: 'basic', label: 'Basic Auth' },
  { value: 'header', label: 'Header Auth' },
  { value: 'jwt', label: 'JWT Auth' },
];

const RESPONSES: readonly { value: ResponseMode; label: string; line: string }[] = [
  {
    value: 'immediate',
    label: 'Immediate',
    line: 'Respond with 200 OK right away. Companion processes data in the background.',
  },
  {
    value: 'after_processing',
    label: 'After Processing',
    line: 'Hold the connection open until the companion finishes, then return the result.',
  },
];

export function WebhookDialog({
  item,
  busy,
  onSave,
  onClose,
}: {
  readonly item: WebhookIntegration | null;
  readonly busy: boolean;
  readonly onSave: (body: WebhookBody) => void;
  readonly onClose: () => void;
}) {
  const [state, setState] = useState(() => initialWebhookState(item));
  const set = (change: Partial<typeof state>) => setState((was) => ({ ...was, ...change }));
  const setAuth = (change: Partial<WebhookAuth>) => setState((was) => ({ ...was, auth: { ...was.auth, ...change } }));
  const canSave = state.name.trim() !== '';
  const response = RESPONSES.find((choice) => choice.value === state.responseMode) ?? RESPONSES[0];

  return (
    <ToolDialogFrame
      title={item ? 'Edit Webhook' : 'New Webhook'}
      saveLabel={item ? 'Save Changes' : 'Create Webhook'}
      canSave={canSave}
      busy={busy}
      onSave={() => canSave && onSave(webhookBody(state))}
      onClose={onClose}
    >
      <Field
        label="Name"
        placeholder="Webhook name"
        value={state.name}
        onChange={(event) => set({ name: event.target.value })}
      />
      <Field
        label="Description"
        placeholder="Description — what triggers this webhook?"
        value={state.description}
        onChange={(event) => set({ description: event.target.value })}
      />
      <ChoiceRow
        label="Accept Method"
        choices={plainChoices(WEBHOOK_METHODS)}
        value={state.method}
        onChange={(method) => set({ method })}
      />
      <ChoiceRow
        label="Authentication"
        choices={AUTH_CHOICES}
        value={state.auth.kind}
        onChange={(kind) => setAuth({ kind })}
      />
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
      {state.auth.kind === 'header' && (
        <div className="grid grid-cols-2 gap-3">
          <Field
            label="Header name (e.g. X-Webhook-Secret)"
            value={state.auth.headerName}
            onChange={(e) => setAuth({ headerName: e.target.value })}
          />
          <SecretField
            label="Expected value"
            value={state.auth.headerValue}
            onChange={(e) => setAuth({ headerValue: e.target.value })}
          />
        </div>
      )}
      {state.auth.kind === 'jwt' && (
        <SecretField
          label="JWT signing secret"
          value={state.auth.secret}
          onChange={(e) => setAuth({ secret: e.target.value })}
        />
      )}
      <div className="flex flex-col gap-1.5">
        <ChoiceRow
          label="Response"
          choices={RESPONSES}
          value={state.responseMode}
          onChange={(responseMode) => set({ responseMode })}
        />
        <p className="text-xs" style={{ color: palette.muted }}>
          {response?.line}
        </p>
      </div>
      <div className="flex flex-col gap-1.5">
        <span className="text-[13px] font-medium" style={{ color: palette.secondary }}>
          Endpoint URL
        </span>
        <code
          className="rounded px-2.5 py-2 text-[12px] break-all"
          style={{ background: 'rgba(0,0,0,0.35)', border: `1px solid ${palette.border}`, color: palette.body }}
        >
          <span style={{ color: palette.accent }}>{state.method}</span>{' '}
          {item ? inboundWebhookUrl(item.id) : `${inboundWebhookUrl('')}<generated-on-save>`}
        </code>
      </div>
    </ToolDialogFrame>
  );
}
