// One of "My Tools": what it is, its state, and its own buttons, which never open it.
import { ArrowUpRight, Check, Code2, Copy, Pause, Play, Trash2, Webhook } from 'lucide-react';
import type { MouseEvent, ReactNode } from 'react';
import { useCopied } from '../../../lib/clipboard';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { inboundWebhookUrl } from '../../../lib/cloud/webhooks';
import { cardText, statusColour, type ToolItem } from '../hooks/tool-cards';

const ICONS = { function: Code2, inbound: Webhook, http: ArrowUpRight } as const;

export interface ToolCardProps {
  readonly tool: ToolItem;
  readonly clock: Clock;
  readonly onOpen: () => void;
  readonly onDelete: () => void;
  readonly onToggle: () => void;
}

const stop = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

export function ToolCard({ tool, clock, onOpen, onDelete, onToggle }: ToolCardProps) {
  const text = cardText(tool);
  const Icon = ICONS[tool.kind];
  const status = tool.item.status;
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={tool.item.name}
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
          event.preventDefault();
          onOpen();
        }
      }}
      className="flex cursor-pointer flex-col gap-2 rounded-[12px] p-4 text-left transition-[filter] hover:brightness-125"
      style={{ border: `1px solid ${palette.border}`, background: palette.surface }}
    >
      <div className="flex items-start gap-3">
        <Icon size={18} className="mt-0.5 shrink-0" style={{ color: palette.accent }} aria-hidden />
        <div className="flex min-w-0 flex-1 flex-col">
          <span className="truncate text-sm font-semibold" style={{ color: palette.heading }}>
            {tool.item.name}
          </span>
          <span className="truncate text-xs" style={{ color: palette.muted }}>
            {text.subtitle}
          </span>
        </div>
        <div className="flex shrink-0 items-center gap-1">
          {tool.kind === 'function' &&
            (status === 'active' ? (
              <CardButton title="Pause" onClick={stop(onToggle)}>
                <Pause size={14} aria-hidden />
              </CardButton>
            ) : (
              <CardButton title="Activate" onClick={stop(onToggle)}>
                <Play size={14} aria-hidden />
              </CardButton>
            ))}
          <CardButton title="Delete" onClick={stop(onDelete)}>
            <Trash2 size={14} aria-hidden />
          </CardButton>
        </div>
      </div>
      <div className="flex flex-wrap gap-1.5">
        {text.badges.map((badge) => (
          <Badge key={badge} colour={palette.secondary}>
            {badge}
          </Badge>
        ))}
        {status && <Badge colour={statusColour(status)}>{status}</Badge>}
      </div>
      {tool.kind === 'inbound' && <CopyField text={inboundWebhookUrl(tool.item.id)} clock={clock} />}
      {text.footer && (
        <span className="truncate text-[11px]" style={{ color: palette.muted }}>
          {text.footer}
        </span>
      )}
    </div>
  );
}

function CardButton({
  title,
  onClick,
  children,
}: {
  readonly title: string;
  readonly onClick: (event: MouseEvent) => void;
  readonly children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      onKeyDown={(event) => event.stopPropagation()}
      className="flex h-7 w-7 items-center justify-center rounded hover:bg-white/10"
      style={{ color: palette.secondary }}
    >
      {children}
    </button>
  );
}

function Badge({ colour, children }: { readonly colour: string; readonly children: ReactNode }) {
  return (
    <span
      className="rounded px-1.5 py-0.5 text-[10px] font-semibold uppercase tracking-[0.06em]"
      style={{ color: colour, border: `1px solid ${colour}` }}
    >
      {children}
    </span>
  );
}

function CopyField({ text, clock }: { readonly text: string; readonly clock: Clock }) {
  const { copied, copy } = useCopied(clock);
  return (
    <button
      type="button"
      title="Copy the address"
      onClick={stop(() => copy(text))}
      onKeyDown={(event) => event.stopPropagation()}
      className="flex min-w-0 items-center gap-2 rounded px-2 py-1.5 text-left font-mono text-[11px]"
      style={{ background: 'rgba(0,0,0,0.35)', border: `1px solid ${palette.border}`, color: palette.secondary }}
    >
      <span className="min-w-0 flex-1 truncate" data-webhook-url>
        {text}
      </span>
      {copied ? (
        <span className="flex shrink-0 items-center gap-1" style={{ color: palette.green }}>
          <Check size={12} aria-hidden />
          Copied!
        </span>
      ) : (
        <Copy size={12} className="shrink-0" aria-hidden />
      )}
    </button>
  );
}
