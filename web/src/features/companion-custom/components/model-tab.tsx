import { MODEL_PRESETS, type CustomConfig, type ModelPreset } from '../api/custom-config';
import { ChoiceCard } from './tab-parts';

const PRESETS: Record<ModelPreset, { title: string; blurb: string }> = {
  system: {
    title: 'System default',
    blurb: 'Olvy OS picks the right depth for each moment — the same routing every companion runs.',
  },
  fast: { title: 'Fast', blurb: 'Quick, light responses. Uses the fewest credits.' },
  balanced: { title: 'Balanced', blurb: 'Starts fast and thinks deeper the moment the work calls for it.' },
  deep: { title: 'Deep', blurb: 'Deeper thinking on every response. Uses more credits.' },
};

export interface TabBodyProps {
  readonly config: CustomConfig;
  readonly save: (change: Partial<CustomConfig>) => void;
  readonly saving: boolean;
  readonly accent: string;
}

export function ModelTab({ config, save, saving, accent }: TabBodyProps) {
  return (
    <>
      <div className="flex flex-col gap-2">
        {MODEL_PRESETS.map((id) => (
          <ChoiceCard
            key={id}
            {...PRESETS[id]}
            chosen={config.model_preset === id}
            disabled={saving}
            accent={accent}
            onPick={() => save({ model_preset: id })}
          />
        ))}
      </div>
    </>
  );
}
