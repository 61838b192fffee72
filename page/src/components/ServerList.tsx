import { latencyColour, latencyLabel, type ListOption } from '../servers';

interface Props {
  options: readonly ListOption[];
  open: boolean;
  closedLabel: string;
  onToggle: () => void;
  onChoose: (option: ListOption) => void;
}

// The server list: a closed row that opens upwards into the options.
export function ServerList({ options, open, closedLabel, onToggle, onChoose }: Props) {
  return (
    <div className="server-list">
      {open && (
        <ul className="server-options" role="listbox" aria-label="Servers">
          {options.map((option) => (
            <li
              key={option.value ?? 'auto'}
              role="option"
              aria-selected={false}
              onClick={() => onChoose(option)}
            >
              <span className="server-name">{option.label}</span>
              {option.value !== undefined && (
                <span className="latency" style={{ color: latencyColour(option.speed) }}>
                  {latencyLabel(option.speed)}
                </span>
              )}
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="server-row" aria-expanded={open} onClick={onToggle}>
        {closedLabel}
      </button>
    </div>
  );
}
