// The three ways to make a new tool.
import { ArrowUpRight, Code2, Webhook, type LucideIcon } from 'lucide-react';
import { palette } from '../../../lib/kit';
import type { ToolEditor } from '../hooks/focus-path';
import { Section } from './section';

const CHOICES: readonly { editor: Exclude<ToolEditor, 'none'>; label: string; line: string; Icon: LucideIcon }[] = [
  { editor: 'script', label: 'Write Script', line: 'Code your companions can execute in a sandbox', Icon: Code2 },
  { editor: 'webhook', label: 'Webhook', line: 'Receive inbound data from external services via URL', Icon: Webhook },
  {
    editor: 'http',
    label: 'HTTP Request',
    line: 'Call any external API — your companions get a new callable tool',
    Icon: ArrowUpRight,
  },
];

export function CreateToolSection({ onCreate }: { readonly onCreate: (editor: Exclude<ToolEditor, 'none'>) => void }) {
  return (
    <Section title="Create Tool" line="Extend your companions with custom scripts, webhooks, and API calls.">
      <div className="grid grid-cols-1 gap-3 min-[900px]:grid-cols-3">
        {CHOICES.map(({ editor, label, line, Icon }) => (
          <button
            key={editor}
            type="button"
            onClick={() => onCreate(editor)}
            className="flex flex-col items-start gap-2 rounded-[12px] p-4 text-left transition-[filter] hover:brightness-125"
            style={{ border: `1px solid ${palette.border}`, background: palette.surface }}
          >
            <Icon size={20} style={{ color: palette.accent }} aria-hidden />
            <span className="text-sm font-semibold" style={{ color: palette.heading }}>
              {label}
            </span>
            <span className="text-xs" style={{ color: palette.muted }}>
              {line}
            </span>
          </button>
        ))}
      </div>
    </Section>
  );
}
