// The integrations view: the catalogue to browse and connect, and what is
// connected (integration connections and, for business tenants, data sources).
import { Search } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { Button } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import {
  connectedToolkitIds,
  useConnections,
  useIntegrationCatalogue,
  type CatalogueToolkit,
  type Connection,
} from '../../../lib/cloud/integrations';
import { useReportFocus } from '../../../lib/cloud/report-focus';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { pageSessionStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useConnectIntegration, useTenantDataSources } from '../api/integrations';
import type { DataSource } from '../api/org-data';
import {
  catalogueCards,
  categoryChips,
  connectedLabel,
  filterCards,
  integrationsFocusPath,
  MIN_SKELETON_MS,
  noMatchText,
  SEARCH_DEBOUNCE_MS,
  SKELETON_CARDS,
  type CatalogCard,
  type CategoryChoice,
} from '../hooks/catalogue-rules';
import { useIsBusiness } from '../../../lib/cloud/use-is-business';
import { ApiKeyConnectDialog } from './api-key-dialog';
import { CategoryChips, IntegrationCard, IntegrationCardSkeleton } from './catalogue-parts';
import { ConnectionCard, DataSourceCard, DisconnectSourceDialog } from './connected-cards';

/** Written by the shell for a navigation request that carries a filter. */
export const FILTER_HAND_OFF_KEY = 'olvy_integrations_filter';

type Tab = 'browse' | 'connected';

const NONE: readonly Connection[] = [];

export function IntegrationsView({
  clock = systemClock,
  session = pageSessionStorage,
}: {
  readonly clock?: Clock;
  readonly session?: KeyValueStorage;
}) {
  const [handOff] = useState(() => session.get(FILTER_HAND_OFF_KEY));
  // Read once: deleted as soon as the view has taken it.
  useEffect(() => session.remove(FILTER_HAND_OFF_KEY), [session]);
  const [tab, setTab] = useState<Tab>('browse');
  const [choice, setChoice] = useState<CategoryChoice>('all');
  const [search, setSearch] = useState(handOff ?? '');
  const [debounced, setDebounced] = useState(handOff ?? '');
  const [minimumShown, setMinimumShown] = useState(false);
  const [apiKeyFor, setApiKeyFor] = useState<{ toolkit: string; displayName: string } | null>(null);
  const [confirming, setConfirming] = useState<DataSource | null>(null);
  useReportFocus(integrationsFocusPath(tab, choice));

  useEffect(() => {
    const timer = clock.setTimeout(() => setMinimumShown(true), MIN_SKELETON_MS);
    return () => clock.clearTimeout(timer);
  }, [clock]);
  useEffect(() => {
    if (search === debounced) return;
    const timer = clock.setTimeout(() => setDebounced(search), SEARCH_DEBOUNCE_MS);
    return () => clock.clearTimeout(timer);
  }, [clock, search, debounced]);

  const business = useIsBusiness();
  const catalogue = useIntegrationCatalogue();
  const connections = useConnections();
  const sources = useTenantDataSources(business);
  const connect = useConnectIntegration();
  const connectionList = connections.data ?? NONE;
  const sourceList = business ? (sources.data ?? []) : [];

  const cards = useMemo(
    () => catalogueCards(catalogue.data ?? [], connectedToolkitIds(connectionList)),
    [catalogue.data, connectionList],
  );
  const startConnect = (toolkit: string) =>
    void connect.connect(toolkit).then((outcome) => {
      if (outcome?.kind === 'needs-api-key') setApiKeyFor({ toolkit, displayName: outcome.displayName });
    });

  return (
    <div className="flex h-full flex-col gap-5 overflow-y-auto p-8 [scrollbar-width:thin]">
      <header className="flex flex-wrap items-end gap-4">
        <div className="flex flex-1 flex-col gap-1">
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            Integrations
          </h1>
          <p className="text-sm" style={{ color: palette.muted }}>
            {tab === 'browse'
              ? 'Connect your platforms — Olvy will handle the rest.'
              : 'Manage your connected integrations.'}
          </p>
        </div>
        <label
          className="flex w-64 items-center gap-2 rounded-lg px-3 py-2"
          style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
        >
          <Search size={14} aria-hidden style={{ color: palette.muted }} />
          <input
            aria-label="Search integrations"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Search integrations..."
            className="min-w-0 flex-1 bg-transparent text-[13px] outline-none"
            style={{ color: palette.heading }}
          />
        </label>
      </header>
      <div role="tablist" aria-label="Integrations" className="flex gap-1">
        {(['browse', 'connected'] as const).map((each) => (
          <button
            key={each}
            type="button"
            role="tab"
            aria-selected={tab === each}
            onClick={() => setTab(each)}
            className="rounded-lg px-3 py-1.5 text-[13px] font-medium"
            style={{
              color: tab === each ? palette.heading : palette.secondary,
              background: tab === each ? 'rgba(255,255,255,0.08)' : 'transparent',
            }}
          >
            {each === 'browse' ? 'Browse' : connectedLabel(connectionList.length, sourceList.length)}
          </button>
        ))}
      </div>
      {tab === 'browse' ? (
        <Browse
          loading={catalogue.isPending || !minimumShown}
          failed={catalogue.isError}
          onRetry={() => void catalogue.refetch()}
          empty={(catalogue.data ?? []).length === 0}
          cards={cards}
          choice={choice}
          onChoose={setChoice}
          search={search}
          debounced={debounced}
          onConnect={startConnect}
        />
      ) : (
        <Connected
          sources={sourceList}
          connections={connectionList}
          toolkits={catalogue.data ?? []}
          failure={connections.error ?? (business ? sources.error : null)}
          onBrowse={() => setTab('browse')}
          onConnect={startConnect}
          onAskDisconnect={setConfirming}
        />
      )}
      {apiKeyFor && (
        <ApiKeyConnectDialog
          toolkit={apiKeyFor.toolkit}
          displayName={apiKeyFor.displayName}
          clock={clock}
          onClose={() => setApiKeyFor(null)}
        />
      )}
      {confirming && <DisconnectSourceDialog source={confirming} onClose={() => setConfirming(null)} />}
    </div>
  );
}

function Browse({
  loading,
  failed,
  onRetry,
  empty,
  cards,
  choice,
  onChoose,
  search,
  debounced,
  onConnect,
}: {
  readonly loading: boolean;
  readonly failed: boolean;
  readonly onRetry: () => void;
  readonly empty: boolean;
  readonly cards: readonly CatalogCard[];
  readonly choice: CategoryChoice;
  readonly onChoose: (choice: CategoryChoice) => void;
  readonly search: string;
  readonly debounced: string;
  readonly onConnect: (toolkit: string) => void;
}) {
  if (loading) {
    return (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-3" aria-busy="true">
        {Array.from({ length: SKELETON_CARDS }, (_, index) => (
          <IntegrationCardSkeleton key={index} />
        ))}
      </div>
    );
  }
  if (failed) {
    return (
      <div className="flex flex-col items-start gap-3">
        <p className="text-sm" style={{ color: palette.red }}>
          Failed to load integration catalog.
        </p>
        <Button variant="secondary" onClick={onRetry}>
          Retry
        </Button>
      </div>
    );
  }
  if (empty) {
    return (
      <p className="text-sm" style={{ color: palette.muted }}>
        No integration toolkits available.
      </p>
    );
  }
  const shown = filterCards(cards, choice, debounced);
  return (
    <div className="flex flex-col gap-4">
      <CategoryChips chips={categoryChips(cards)} selected={choice} onSelect={onChoose} />
      {shown.length === 0 ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          {noMatchText(search)}
        </p>
      ) : (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-3">
          {shown.map((card) => (
            <IntegrationCard key={card.id} card={card} onConnect={onConnect} />
          ))}
        </div>
      )}
    </div>
  );
}

function Connected({
  sources,
  connections,
  toolkits,
  failure,
  onBrowse,
  onConnect,
  onAskDisconnect,
}: {
  readonly sources: readonly DataSource[];
  readonly connections: readonly Connection[];
  readonly toolkits: readonly CatalogueToolkit[];
  readonly failure: unknown;
  readonly onBrowse: () => void;
  readonly onConnect: (toolkit: string) => void;
  readonly onAskDisconnect: (source: DataSource) => void;
}) {
  if (sources.length === 0 && connections.length === 0) {
    return (
      <div className="flex flex-col items-start gap-3">
        {failure ? (
          <p className="text-sm" style={{ color: palette.red }}>
            {userMessage(failure)}
          </p>
        ) : (
          <p className="text-sm" style={{ color: palette.muted }}>
            No integrations connected yet.
          </p>
        )}
        <Button variant="secondary" onClick={onBrowse}>
          Browse Integrations
        </Button>
      </div>
    );
  }
  return (
    <ul className="flex flex-col gap-3">
      {sources.map((source) => (
        <DataSourceCard key={source.id} source={source} onAskDisconnect={onAskDisconnect} />
      ))}
      {connections.map((connection, index) => (
        <ConnectionCard
          key={connection.id || `${connection.composio_toolkit}-${index}`}
          connection={connection}
          toolkits={toolkits}
          onConnect={onConnect}
        />
      ))}
    </ul>
  );
}
