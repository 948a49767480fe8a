// The tools view: which actions companions take without asking, the tools the
// user made for them, the editors that make those tools, and what ran lately.
import { ScrollText } from 'lucide-react';
import { useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import {
  useCreateScript,
  useCustomFunctions,
  useDeleteScript,
  useToggleScript,
  useUpdateScript,
  type ScriptFields,
} from '../api/custom-functions';
import { useReportFocus } from '../../../lib/cloud/report-focus';
import { useCreateWebhook, useDeleteWebhook, useUpdateWebhook, useWebhooks } from '../api/webhooks';
import { toolsFocusPath, type ToolEditor } from '../hooks/focus-path';
import { toolItems, type ToolItem } from '../hooks/tool-cards';
import { CreateToolSection } from './create-tool-section';
import { HttpToolDialog } from './http-tool-dialog';
import { PermissionsSection } from './permissions-section';
import { ScriptEditor } from './script-editor';
import { Section } from './section';
import { ToolAuditLog } from './tool-audit-log';
import { ToolCard } from './tool-card';
import { WebhookDialog } from './webhook-dialog';

const EDITOR_OF: Readonly<Record<ToolItem['kind'], Exclude<ToolEditor, 'none'>>> = {
  function: 'script',
  inbound: 'webhook',
  http: 'http',
};

export function ToolsView({ clock = systemClock }: { readonly clock?: Clock }) {
  const [editor, setEditor] = useState<ToolEditor>('none');
  const [edited, setEdited] = useState<ToolItem | null>(null);
  const [auditOpen, setAuditOpen] = useState(false);

  const functions = useCustomFunctions();
  const webhooks = useWebhooks();
  const createScript = useCreateScript();
  const updateScript = useUpdateScript();
  const deleteScript = useDeleteScript();
  const toggleScript = useToggleScript();
  const createWebhook = useCreateWebhook();
  const updateWebhook = useUpdateWebhook();
  const deleteWebhook = useDeleteWebhook();

  useReportFocus(toolsFocusPath(editor, edited?.item ?? null));

  const items = toolItems(functions.data ?? [], webhooks.data ?? []);
  const readFailure = functions.error ?? webhooks.error;

  const open = (next: ToolEditor, item: ToolItem | null) => {
    setEdited(item);
    setEditor(next);
  };
  const close = () => open('none', null);

  /** Runs a save; a success closes the editor, a failure leaves it open (the notice says why). */
  const saving = async (run: () => Promise<unknown>): Promise<boolean> => {
    try {
      await run();
    } catch {
      return false;
    }
    close();
    return true;
  };

  const saveScript = (fields: ScriptFields) =>
    saving(() =>
      edited?.kind === 'function'
        ? updateScript.mutateAsync({ id: edited.item.id, fields })
        : createScript.mutateAsync(fields),
    );
  const saveWebhook = (body: object) =>
    void saving(() =>
      edited !== null && edited.kind !== 'function'
        ? updateWebhook.mutateAsync({ id: edited.item.id, body })
        : createWebhook.mutateAsync(body),
    );
  const webhookBusy = createWebhook.isPending || updateWebhook.isPending;
  const editedWebhook = edited !== null && edited.kind !== 'function' ? edited.item : null;

  return (
    <div className="relative h-full">
      <div className="flex h-full flex-col gap-8 overflow-y-auto p-8 [scrollbar-width:thin]">
        <header className="flex items-start gap-4">
          <div className="flex flex-1 flex-col gap-1">
            <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
              Tools
            </h1>
            <p className="text-sm" style={{ color: palette.muted }}>
              Scripts, webhooks, HTTP requests, and companion permissions.
            </p>
          </div>
          <button
            type="button"
            onClick={() => setAuditOpen(true)}
            className="flex items-center gap-2 rounded px-3 py-1.5 text-xs font-semibold"
            style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
          >
            <ScrollText size={14} aria-hidden />
            Audit Log
          </button>
        </header>
        <PermissionsSection />
        <CreateToolSection onCreate={(next) => open(next, null)} />
        {readFailure && (
          <p role="alert" className="text-sm" style={{ color: palette.red }}>
            {userMessage(readFailure)}
          </p>
        )}
        {items.length > 0 && (
          <Section title="My Tools">
            <div className="grid grid-cols-1 gap-3 min-[900px]:grid-cols-2 min-[1280px]:grid-cols-3">
              {items.map((tool) => (
                <ToolCard
                  key={`${tool.kind}:${tool.item.id}`}
                  tool={tool}
                  clock={clock}
                  onOpen={() => open(EDITOR_OF[tool.kind], tool)}
                  onDelete={() =>
                    tool.kind === 'function' ? deleteScript.mutate(tool.item.id) : deleteWebhook.mutate(tool.item.id)
                  }
                  onToggle={() => toggleScript.mutate({ id: tool.item.id, active: tool.item.status === 'active' })}
                />
              ))}
            </div>
          </Section>
        )}
      </div>
      {editor === 'script' && (
        <ScriptEditor
          item={edited?.kind === 'function' ? edited.item : null}
          busy={createScript.isPending || updateScript.isPending}
          clock={clock}
          onSave={saveScript}
          onClose={close}
        />
      )}
      {editor === 'webhook' && (
        <WebhookDialog item={editedWebhook} busy={webhookBusy} onSave={saveWebhook} onClose={close} />
      )}
      {editor === 'http' && (
        <HttpToolDialog item={editedWebhook} busy={webhookBusy} onSave={saveWebhook} onClose={close} />
      )}
      {auditOpen && <ToolAuditLog clock={clock} onClose={() => setAuditOpen(false)} />}
    </div>
  );
}
