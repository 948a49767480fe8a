// "My Tools": the account's scripts then its webhook integrations, and what
// each card says.
import { palette } from '../../../lib/kit';
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';

export interface CustomFunction {
  readonly id: string;
  readonly name: string;
  readonly description?: string | null;
  readonly code_language?: string | null;
  readonly code_source?: string | null;
  readonly status?: string;
  readonly run_count?: number | null;
}

export type ToolItem =
  | { readonly kind: 'function'; readonly item: CustomFunction }
  | { readonly kind: 'inbound'; readonly item: WebhookIntegration }
  | { readonly kind: 'http'; readonly item: WebhookIntegration };

/** Functions first, then webhooks, each in the cloud's order. */
export function toolItems(functions: readonly CustomFunction[], webhooks: readonly WebhookIntegration[]): ToolItem[] {
  return [
    ...functions.map((item) => ({ kind: 'function' as const, item })),
    ...webhooks.map((item) =>
      item.direction === 'inbound' ? { kind: 'inbound' as const, item } : { kind: 'http' as const, item },
    ),
  ];
}

export const STATUS_COLOURS: Readonly<Record<string, string>> = {
  active: palette.green,
  paused: palette.amber,
  draft: palette.muted,
  error: palette.red,
};

/** The badge colour of a status; an unknown status takes the draft colour. */
export const statusColour = (status: string): string =>
  Object.hasOwn(STATUS_COLOURS, status) ? (STATUS_COLOURS[status] as string) : palette.muted;

export interface CardText {
  readonly subtitle: string;
  readonly badges: readonly string[];
  readonly footer: string;
}

const URL_SHOWN = 30;

export function cardText(tool: ToolItem): CardText {
  const described = (head: string) => (tool.item.description ? `${head} · ${tool.item.description}` : head);
  switch (tool.kind) {
    case 'function': {
      const language = tool.item.code_language === 'python' ? 'Python' : 'JS';
      const runs = tool.item.run_count;
      return {
        subtitle: described(`${language} script`),
        badges: [language],
        footer: typeof runs === 'number' ? `${runs} runs` : '',
      };
    }
    case 'inbound':
      return { subtitle: described('Inbound webhook'), badges: [], footer: 'Click to edit' };
    case 'http': {
      const pattern = tool.item.url_pattern ?? '';
      return {
        subtitle: described(`${tool.item.http_method || 'GET'} request`),
        badges: tool.item.http_method ? [tool.item.http_method] : [],
        footer: pattern ? `${pattern.slice(0, URL_SHOWN)}...` : '',
      };
    }
  }
}
