// "Integrations": a tile per connected app, linking to the integrations view.
import { Plug } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useConnections, useIntegrationCatalogue } from '../../../lib/cloud/integrations';
import { failedLogos, toolkitLogoUrl } from '../../../lib/favicon';
import { palette } from '../../../lib/kit';
import { integrationTiles, MAX_TILES, type IntegrationTile } from '../hooks/integration-tiles';
import { ConsoleSection, Placeholders, ReadFailed } from './console-section';

function Logo({ src, name }: { readonly src: string; readonly name: string }) {
  const [failed, setFailed] = useState(() => failedLogos.has(src));
  if (failed) {
    return (
      <span aria-hidden style={{ fontSize: 12, fontWeight: 600, color: palette.heading }}>
        {name.slice(0, 1).toUpperCase()}
      </span>
    );
  }
  return (
    <img
      src={src}
      alt=""
      className="h-5 w-5 rounded-sm"
      onError={() => {
        failedLogos.add(src);
        setFailed(true);
      }}
    />
  );
}

function Tile({ tile, logo, onOpen }: { tile: IntegrationTile; logo: string; onOpen: () => void }) {
  const state = tile.connected ? 'connected' : 'not connected';
  return (
    <li>
      <button
        type="button"
        aria-label={`${tile.name}, ${state} — open Integrations`}
        title={`${tile.name} · ${tile.connected ? 'Connected' : 'Not connected'}`}
        onClick={onOpen}
        className="flex h-8 w-8 items-center justify-center rounded"
        style={{ background: palette.surface, opacity: tile.connected ? 1 : 0.5 }}
      >
        <Logo src={logo} name={tile.name} />
      </button>
    </li>
  );
}

function Body({ onOpen }: { readonly onOpen: () => void }) {
  const connections = useConnections();
  const catalogue = useIntegrationCatalogue();
  const logos = useMemo(() => new Map((catalogue.data ?? []).map((t) => [t.id, t.logo])), [catalogue.data]);
  const tiles = useMemo(() => integrationTiles(connections.data ?? []), [connections.data]);
  if (connections.isPending) {
    return (
      <div className="grid grid-cols-[repeat(5,32px)] gap-1.5">
        <Placeholders count={5} className="h-8 w-8" />
      </div>
    );
  }
  if (connections.isError) {
    return <ReadFailed text="Couldn't load your integrations." onRetry={() => void connections.refetch()} />;
  }
  if (tiles.length === 0) return <p style={{ fontSize: 12, color: palette.muted }}>Nothing connected yet.</p>;
  const more = tiles.length - MAX_TILES;
  return (
    <ul aria-label="Connected apps" className="grid grid-cols-[repeat(5,32px)] gap-1.5">
      {tiles.slice(0, MAX_TILES).map((tile) => (
        <Tile key={tile.id} tile={tile} logo={toolkitLogoUrl(tile.id, logos.get(tile.id) ?? null)} onOpen={onOpen} />
      ))}
      {more > 0 && (
        <li>
          <button
            type="button"
            aria-label={`${more} more connected — open Integrations`}
            onClick={onOpen}
            className="flex h-8 w-8 items-center justify-center rounded"
            style={{ background: palette.surface, fontSize: 11, color: palette.secondary }}
          >
            +{more}
          </button>
        </li>
      )}
    </ul>
  );
}

export function IntegrationsSection({ accent, onOpen }: { readonly accent: string; readonly onOpen: () => void }) {
  return (
    <ConsoleSection title="Integrations" Icon={Plug} accent={accent} onOpen={onOpen}>
      <Body onOpen={onOpen} />
    </ConsoleSection>
  );
}
